#include "console/key_scan.h"

namespace {

constexpr unsigned char escape = 0x1b;

constexpr KeyScan more{true, 0, false};

// A key that ends at bytes[length - 1]: complete there, or broken by it.
KeyScan key(std::size_t length, bool two_part)
{
    return {false, length, two_part};
}

// What follows a key that may grow, once the bytes run out: more where the
// burst goes on, else the key as far as it got.
KeyScan cut(std::size_t count, bool at_end, bool two_part)
{
    return at_end ? key(count, two_part) : more;
}

// ESC [ params intermediates final (0x40 to 0x7e; any other byte there
// breaks it), its ESC at bytes[from]. The Linux console's F1-F5 are
// ESC [ [ A-E.
KeyScan scan_csi(const unsigned char* bytes, std::size_t from, std::size_t count, bool at_end)
{
    std::size_t i = from + 2;
    if (i < count && bytes[i] == '[')
        return i + 1 < count ? key(i + 2, true) : cut(count, at_end, true);
    while (i < count && bytes[i] >= 0x30 && bytes[i] <= 0x3f)
        ++i;
    while (i < count && bytes[i] >= 0x20 && bytes[i] <= 0x2f)
        ++i;
    return i < count ? key(i + 1, true) : cut(count, at_end, true);
}

// ESC O final, with the digits and semicolons some terminals put before it,
// its ESC at bytes[from].
KeyScan scan_ss3(const unsigned char* bytes, std::size_t from, std::size_t count, bool at_end)
{
    std::size_t i = from + 2;
    while (i < count && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'))
        ++i;
    return i < count ? key(i + 1, true) : cut(count, at_end, true);
}

// One UTF-8 character from bytes[from], with the ranges that rule out
// overlong forms and surrogates; a lead byte that goes wrong is a key of
// its own, and a continuation that goes wrong ends the key with it.
KeyScan scan_utf8(const unsigned char* bytes, std::size_t from, std::size_t count, bool at_end, bool two_part)
{
    const unsigned char lead = bytes[from];
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        if (lead == 0xf4)
            high = 0x8f;
    } else {
        return key(from + 1, two_part);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (from + i == count)
            return cut(count, at_end, two_part);
        const unsigned char byte = bytes[from + i];
        const bool fits = i == 1 ? byte >= low && byte <= high : byte >= 0x80 && byte <= 0xbf;
        if (!fits)
            return key(from + i + 1, two_part);
    }
    return key(from + length, two_part);
}

// The key that the Esc at bytes[from] begins, a byte after it read: a
// control sequence, or Alt with the key that follows (Alt-x is Esc x,
// Alt-e-acute Esc and its two UTF-8 bytes). Where alt_again, an Esc that
// follows begins the key that Alt is pressed with, as terminals send Alt
// with a cursor or function key (rxvt's Alt-Up is Esc Esc [ A); where
// not, the Esc is a byte of its own (Alt-Esc, the second Esc of Esc Esc).
KeyScan scan_after_escape(const unsigned char* bytes, std::size_t from, std::size_t count, bool at_end, bool utf8,
                          bool alt_again)
{
    const unsigned char next = bytes[from + 1];
    if (next == '[')
        return scan_csi(bytes, from, count, at_end);
    if (next == 'O')
        return scan_ss3(bytes, from, count, at_end);
    if (next == escape && alt_again)
        // Alt-Esc at the end of its burst; within it, Alt with the key
        // that Esc begins, whatever byte follows.
        return from + 2 < count ? scan_after_escape(bytes, from + 1, count, at_end, utf8, false)
                                : cut(count, at_end, true);
    if (next >= 0x80 && utf8)
        return scan_utf8(bytes, from + 1, count, at_end, true);
    return key(from + 2, true);
}

KeyScan scan_escape(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8)
{
    if (count == 1)
        return at_end ? key(1, false) : more; // a lone Esc press is a key of its own
    return scan_after_escape(bytes, 0, count, at_end, utf8, true);
}

} // namespace

KeyScan key_scan(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8)
{
    if (bytes[0] == escape)
        return scan_escape(bytes, count, at_end, utf8);
    if (bytes[0] < 0x80 || !utf8)
        return key(1, false);
    return scan_utf8(bytes, 0, count, at_end, false);
}

#include "console/key_scan.h"

namespace {

constexpr unsigned char escape = 0x1b;

constexpr KeyScan single{false, 1, false};
constexpr KeyScan more{true, 0, false};

KeyScan sequence(std::size_t length)
{
    return {false, length, true};
}

// ESC [ params intermediates final. The Linux console's F1-F5 are ESC [ [ A-E.
KeyScan scan_csi(const unsigned char* bytes, std::size_t count, bool at_end)
{
    std::size_t i = 2;
    if (i < count && bytes[i] == '[') {
        if (i + 1 >= count)
            return at_end ? single : more;
        return bytes[i + 1] >= 'A' && bytes[i + 1] <= 'E' ? sequence(4) : single;
    }
    while (i < count && bytes[i] >= 0x30 && bytes[i] <= 0x3f)
        ++i;
    while (i < count && bytes[i] >= 0x20 && bytes[i] <= 0x2f)
        ++i;
    if (i == count)
        return at_end ? single : more;
    return bytes[i] >= 0x40 && bytes[i] <= 0x7e ? sequence(i + 1) : single;
}

// ESC O final, with the digits and semicolons some terminals put before it.
KeyScan scan_ss3(const unsigned char* bytes, std::size_t count, bool at_end)
{
    std::size_t i = 2;
    while (i < count && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'))
        ++i;
    if (i == count)
        return at_end ? single : more;
    return bytes[i] >= 0x40 && bytes[i] <= 0x7e ? sequence(i + 1) : single;
}

KeyScan scan_key(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8, bool alt_allowed);

KeyScan scan_escape(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8, bool alt_allowed)
{
    if (count == 1)
        return at_end ? single : more; // a lone Esc press is a key of its own
    if (bytes[1] == '[')
        return scan_csi(bytes, count, at_end);
    if (bytes[1] == 'O')
        return scan_ss3(bytes, count, at_end);
    if (!alt_allowed)
        return single;
    // Alt with a key comes as Esc and that whole key: Alt-Up is Esc Esc [ A,
    // Alt-e-acute Esc and its two UTF-8 bytes.
    const KeyScan key = scan_key(bytes + 1, count - 1, at_end, utf8, false);
    return key.need_more ? more : sequence(1 + key.length);
}

// One UTF-8 character, with the ranges that rule out overlong forms and
// surrogates; a lead byte that goes wrong is a key of its own.
KeyScan scan_utf8(const unsigned char* bytes, std::size_t count, bool at_end)
{
    const unsigned char lead = bytes[0];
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
        return single;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == count)
            return at_end ? single : more;
        const unsigned char byte = bytes[i];
        const bool fits = i == 1 ? byte >= low && byte <= high : byte >= 0x80 && byte <= 0xbf;
        if (!fits)
            return single;
    }
    return {false, length, false};
}

KeyScan scan_key(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8, bool alt_allowed)
{
    if (bytes[0] == escape)
        return scan_escape(bytes, count, at_end, utf8, alt_allowed);
    if (bytes[0] < 0x80 || !utf8)
        return single;
    return scan_utf8(bytes, count, at_end);
}

} // namespace

KeyScan key_scan(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8)
{
    return scan_key(bytes, count, at_end, utf8, true);
}

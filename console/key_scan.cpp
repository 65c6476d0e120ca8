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

// ---- code points that join the character before them ----------------------

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// What a terminal shows as part of the character before it: combining
// marks, variation selectors, emoji modifiers and tag characters. (The zero
// width joiner and regional indicators have rules of their own.)
constexpr Range joining[] = {
    {0x0300, 0x036f},   // combining diacritical marks
    {0x1ab0, 0x1aff},   // combining diacritical marks extended
    {0x180b, 0x180d},   // Mongolian free variation selectors
    {0x180f, 0x180f},
    {0x1dc0, 0x1dff},   // combining diacritical marks supplement
    {0x20d0, 0x20ff},   // combining marks for symbols, the keycap among them
    {0xfe00, 0xfe0f},   // variation selectors, the emoji one among them
    {0xfe20, 0xfe2f},   // combining half marks
    {0x1f3fb, 0x1f3ff}, // emoji skin-tone modifiers
    {0xe0020, 0xe007f}, // tags, as in the flags of Scotland and Wales
    {0xe0100, 0xe01ef}, // variation selectors supplement
};

constexpr char32_t zero_width_joiner = 0x200d;
constexpr Range regional_indicators = {0x1f1e6, 0x1f1ff};

bool within(char32_t point, const Range& range)
{
    return point >= range.first && point <= range.last;
}

bool joins(char32_t point)
{
    for (const Range& range : joining)
        if (within(point, range))
            return true;
    return false;
}

bool is_control(char32_t point)
{
    return point < 0x20 || (point >= 0x7f && point < 0xa0);
}

} // namespace

bool join_begin(JoinState& state, char32_t first)
{
    state = {first, within(first, regional_indicators)};
    return !is_control(first);
}

bool join_next(JoinState& state, char32_t point)
{
    if (is_control(point))
        return false;
    if (state.previous == zero_width_joiner || joins(point) || point == zero_width_joiner) {
        state.pair_open = false;
    } else if (state.pair_open && within(point, regional_indicators)) {
        state.pair_open = false; // a third indicator begins the next flag
    } else {
        return false;
    }
    state.previous = point;
    return true;
}


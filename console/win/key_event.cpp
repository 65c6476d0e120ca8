#include "console/win/key_event.h"

namespace {

// The Windows values, from winuser.h and wincon.h.
constexpr std::uint16_t vk_clear = 0x0c;
constexpr std::uint16_t vk_shift = 0x10;
constexpr std::uint16_t vk_control = 0x11;
constexpr std::uint16_t vk_menu = 0x12; // Alt
constexpr std::uint16_t vk_capital = 0x14;
constexpr std::uint16_t vk_escape = 0x1b;
constexpr std::uint16_t vk_prior = 0x21; // Page Up, then Page Down, End, Home and the arrows
constexpr std::uint16_t vk_down = 0x28;
constexpr std::uint16_t vk_insert = 0x2d;
constexpr std::uint16_t vk_lwin = 0x5b;
constexpr std::uint16_t vk_rwin = 0x5c;
constexpr std::uint16_t vk_numpad0 = 0x60;
constexpr std::uint16_t vk_numpad9 = 0x69;
constexpr std::uint16_t vk_numlock = 0x90;
constexpr std::uint16_t vk_scroll = 0x91;
constexpr std::uint16_t vk_lshift = 0xa0; // the left and right modifiers run to vk_rmenu
constexpr std::uint16_t vk_rmenu = 0xa5;

constexpr std::uint32_t right_alt_pressed = 0x0001;
constexpr std::uint32_t left_alt_pressed = 0x0002;
constexpr std::uint32_t right_ctrl_pressed = 0x0004;
constexpr std::uint32_t left_ctrl_pressed = 0x0008;
constexpr std::uint32_t enhanced_key = 0x0100;

bool modifier_alone(std::uint16_t key)
{
    return key == vk_shift || key == vk_control || key == vk_menu || key == vk_capital || key == vk_lwin ||
           key == vk_rwin || key == vk_numlock || key == vk_scroll || (key >= vk_lshift && key <= vk_rmenu);
}

// With Alt held, the numpad's keys compose a character by its number; the
// character comes with Alt's release.
bool numpad_composing(const KeyEventFields& event)
{
    const bool numpad = (event.virtual_key >= vk_numpad0 && event.virtual_key <= vk_numpad9) ||
                        (!(event.control_state & enhanced_key) &&
                         ((event.virtual_key >= vk_prior && event.virtual_key <= vk_down) ||
                          event.virtual_key == vk_insert || event.virtual_key == vk_clear));
    return numpad && (event.control_state & (left_alt_pressed | right_alt_pressed)) && event.character == 0;
}

KeyMeaning one_key(const KeyEventFields& event, char first)
{
    return {KeyKind::character, first, 0, event.repeat_count > 1 ? event.repeat_count : 1};
}

KeyMeaning two_part_key(const KeyEventFields& event)
{
    return {KeyKind::two_part, 0, static_cast<char>(event.scan_code & 0xff),
            event.repeat_count > 1 ? event.repeat_count : 1};
}

// The key's character as the program's 8-bit text: itself up to the end of
// Latin-1, and a stand-in beyond, which is never 0, the first part of a
// two-part key.
char as_text(char16_t character)
{
    return character < 0x100 ? static_cast<char>(character) : '?';
}

} // namespace

KeyMeaning key_meaning(const KeyEventFields& event)
{
    constexpr KeyMeaning not_a_key{KeyKind::none, 0, 0, 0};
    if (!event.key_down) {
        // The end of an Alt+numpad composition.
        if (event.virtual_key == vk_menu && event.character != 0)
            return one_key(event, as_text(event.character));
        return not_a_key;
    }
    if (modifier_alone(event.virtual_key) || numpad_composing(event))
        return not_a_key;
    if (event.virtual_key == vk_escape)
        return one_key(event, '\x1b');
    // Beyond the BMP a character comes as two records: the low surrogate,
    // the second of them, is the key.
    if (event.character >= 0xd800 && event.character <= 0xdbff)
        return not_a_key;
    if (event.character == 0)
        return two_part_key(event);
    // Alt with a key is a two-part key, as on a terminal; AltGr is Ctrl and
    // Alt together and gives a character of its own.
    const bool alt = event.control_state & (left_alt_pressed | right_alt_pressed);
    const bool ctrl = event.control_state & (left_ctrl_pressed | right_ctrl_pressed);
    if (alt && !ctrl)
        return two_part_key(event);
    return one_key(event, as_text(event.character));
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


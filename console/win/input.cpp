// Keys from the console's input records, or, when standard input is a pipe
// or a file, from its bytes, whose end stands in for a key.
#include "console/backend.h"
#include "console/notes.h"
#include "console/win/key_event.h"
#include "console/win/win.h"

namespace {

// Bytes of one escape sequence arrive together; a longer gap ends the key.
constexpr DWORD burst_ms = 25;
// A pipe cannot be waited on: it is looked at this often.
constexpr DWORD pipe_look_ms = 5;

// The rest of a key pressed several times over (a record's repeat count).
WholeKey repeating{};
int repeats_left;
// Beyond the BMP a character comes as two records; the first half of it.
char16_t high_surrogate;

KeyEventFields fields_of(const KEY_EVENT_RECORD& key)
{
    return {key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode, key.wVirtualScanCode,
            static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState};
}

KeyMeaning meaning_of(const INPUT_RECORD& record)
{
    if (record.EventType != KEY_EVENT)
        return {KeyKind::none, 0, 0, 0}; // mouse, focus, size and menu events
    return key_meaning(fields_of(record.Event.KeyEvent));
}

WholeKey whole(const KeyMeaning& key)
{
    return {key.first, key.kind == KeyKind::two_part, key.second};
}

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// The code point of a character key's record, with the high surrogate of
// the record before it; 0 for half a character.
char32_t code_point_of(const INPUT_RECORD& record, char16_t& high)
{
    const char16_t unit = static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar);
    const char16_t before = high;
    high = 0;
    if (!is_low_surrogate(unit))
        return unit;
    if (before == 0)
        return 0;
    return 0x10000 + ((static_cast<char32_t>(before) - 0xd800) << 10) + (unit - 0xdc00);
}

// Notes the first half of a character beyond the BMP, which is no key.
void note_surrogate(const INPUT_RECORD& record, char16_t& high)
{
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        is_high_surrogate(static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar)))
        high = static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar);
}

// One character as a person types or pastes it may be several code points
// (e and a combining accent, a heart and the emoji selector, a flag's two
// regional indicators), each a key record of its own. What joins the
// character just read, among the records already waiting, is read with it,
// so that none is left behind as a key of its own.
void read_what_joins(char32_t first)
{
    JoinState state{};
    if (first == 0 || !join_begin(state, first))
        return;
    INPUT_RECORD records[64];
    DWORD peeked = 0;
    if (!PeekConsoleInputW(input_handle(), records, 64, &peeked))
        return;
    DWORD taken = 0;
    char16_t high = 0;
    for (DWORD i = 0; i < peeked; ++i) {
        const KeyMeaning meaning = meaning_of(records[i]);
        if (meaning.kind == KeyKind::none) {
            note_surrogate(records[i], high); // key-ups and the like go with it
            continue;
        }
        if (meaning.kind != KeyKind::character || meaning.count != 1 ||
            !join_next(state, code_point_of(records[i], high)))
            break;
        taken = i + 1;
    }
    DWORD read = 0;
    if (taken > 0)
        ReadConsoleInputW(input_handle(), records, taken, &read);
}

// Whether a key is among the records waiting. When none of them is, they
// are dropped, so that mouse, focus and key-up records do not pile up.
bool console_key_waiting()
{
    INPUT_RECORD records[32];
    DWORD peeked = 0;
    if (!PeekConsoleInputW(input_handle(), records, 32, &peeked))
        return true; // a console that cannot be read ends the display
    for (DWORD i = 0; i < peeked; ++i)
        if (meaning_of(records[i]).kind != KeyKind::none)
            return true;
    DWORD dropped = 0;
    if (peeked > 0)
        ReadConsoleInputW(input_handle(), records, peeked, &dropped);
    return false;
}

bool is_pipe()
{
    return GetFileType(input_handle()) == FILE_TYPE_PIPE;
}

enum class PipeLook { bytes, empty, ended, unknown };

// Wine cannot look into a pipe of the system under it (PeekNamedPipe fails
// with ERROR_NOT_SUPPORTED there): such a pipe is read without looking.
PipeLook look_into_pipe()
{
    DWORD available = 0;
    if (PeekNamedPipe(input_handle(), nullptr, 0, nullptr, &available, nullptr))
        return available > 0 ? PipeLook::bytes : PipeLook::empty;
    return GetLastError() == ERROR_NOT_SUPPORTED ? PipeLook::unknown : PipeLook::ended;
}

} // namespace

KeyByte backend_read_key_byte(unsigned char& byte, bool first)
{
    const ULONGLONG deadline = GetTickCount64() + burst_ms;
    while (is_pipe()) {
        const PipeLook look = look_into_pipe();
        if (look == PipeLook::ended)
            return KeyByte::ended;
        if (look == PipeLook::bytes || (look == PipeLook::unknown && first))
            break;
        if (!first && (look == PipeLook::unknown || GetTickCount64() >= deadline))
            return KeyByte::burst_over;
        // A break ends the wait.
        WaitForSingleObject(break_event(), pipe_look_ms);
        if (noted_since_acting())
            return KeyByte::noted;
    }
    DWORD read = 0;
    break_cancels_read(true);
    // A break noted just before the read began could not cut it short.
    if (first && noted_since_acting()) {
        break_cancels_read(false);
        return KeyByte::noted;
    }
    const bool got = ReadFile(input_handle(), &byte, 1, &read, nullptr) && read == 1;
    break_cancels_read(false);
    // A read that a break cut short (see control.cpp) ends as the end of
    // input does; the break is noted by then, or soon.
    return got ? KeyByte::read : KeyByte::ended;
}

// Waits for a key among the console's records; a break ends the wait. A
// console that can no longer be read is the end of input.
KeyEnd backend_read_whole_key(WholeKey& key)
{
    if (repeats_left > 0) {
        --repeats_left;
        key = repeating;
        return KeyEnd::key;
    }
    for (;;) {
        const HANDLE handles[] = {input_handle(), break_event()};
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (noted_since_acting())
            return KeyEnd::noted;
        INPUT_RECORD record{};
        DWORD read = 0;
        if (woken == WAIT_FAILED || !ReadConsoleInputW(input_handle(), &record, 1, &read))
            return KeyEnd::ended;
        const KeyMeaning meaning = meaning_of(record);
        if (read == 0)
            continue;
        if (meaning.kind == KeyKind::none) {
            note_surrogate(record, high_surrogate);
            continue;
        }
        repeating = whole(meaning);
        repeats_left = meaning.count - 1;
        key = repeating;
        if (meaning.kind == KeyKind::character && meaning.count == 1)
            read_what_joins(code_point_of(record, high_surrogate));
        high_surrogate = 0;
        return KeyEnd::key;
    }
}

bool backend_key_waiting()
{
    if (repeats_left > 0)
        return true;
    if (input_is_console())
        return console_key_waiting();
    // A file, or the NUL device, never keeps a read waiting; a pipe that
    // cannot be looked into ends the display rather than keep it forever.
    return !is_pipe() || look_into_pipe() != PipeLook::empty;
}

void backend_discard_typed_keys()
{
    repeats_left = 0;
    if (input_is_console())
        FlushConsoleInputBuffer(input_handle());
}

// The end of a pipe whose writer died of the break's Ctrl-C ("sleep 30 |
// ...") is the break, also when it comes before the break is noted.
bool backend_end_of_input_may_be_noted()
{
    return is_pipe();
}

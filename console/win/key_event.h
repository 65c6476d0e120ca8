// What the console's key records mean as keys, in the Windows console's own
// terms but without its headers, so that it can be tested anywhere: one
// record's meaning, and which records join a character of several code
// points into one key.
#pragma once

#include <cstdint>

struct KeyEventFields {
    bool key_down;
    std::uint16_t repeat_count;
    std::uint16_t virtual_key;
    std::uint16_t scan_code;
    char16_t character; // UTF-16 code unit, 0 for none
    std::uint32_t control_state;
};

enum class KeyKind {
    none,      // not a key: a key-up, a modifier alone, part of an Alt+numpad composition
    character, // one key, whose character is the code unit
    two_part,  // 0, then the scan code: cursor, function and editing keys, Alt with a key
};

struct KeyMeaning {
    KeyKind kind;
    char first;  // what key_read gives first
    char second; // the second part of a two-part key
    int count;   // how many times the key was pressed (the record's repeat count)
};

KeyMeaning key_meaning(const KeyEventFields& event);

// The rule by which code points join into one character as a person types
// or pastes it (a letter and a combining accent, a flag's two regional
// indicators, emoji joined by a zero width joiner), one code point at a
// time. The console's records can be looked at before they are taken, so
// what joins a character is read with it, as one key.
struct JoinState {
    char32_t previous;
    bool pair_open; // a first regional indicator, waiting for its second
};

// Begins with a character's first code point; false when nothing joins it
// (a control character).
bool join_begin(JoinState& state, char32_t first);

// Whether point joins the character so far; if it does, state takes it in.
bool join_next(JoinState& state, char32_t point);

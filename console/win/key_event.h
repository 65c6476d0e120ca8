// What one console input record means as keys, in the Windows console's
// own terms but without its headers, so that it can be tested anywhere.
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

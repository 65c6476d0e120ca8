// Splits keyboard bytes into keys, as terminals send them.
#pragma once

#include <cstddef>

struct KeyScan {
    bool need_more;   // a proper prefix of a longer key; read on if the burst has more
    std::size_t length; // bytes of the first key, at least 1, when complete
    bool two_part;    // an escape sequence: a function, cursor or Alt key
    // A character that ends with the bytes given, and that a combining
    // mark, a selector or the like may still join: read on only what is
    // already waiting.
    bool may_join = false;
};

// Scans the first key of bytes[0..count), count >= 1. at_end says no more
// bytes follow in this burst, so the scan must decide with what it has.
// Never reads past count.
KeyScan key_scan(const unsigned char* bytes, std::size_t count, bool at_end);

// The rule by which code points join into one character, one at a time, for
// keys that come as code points rather than bytes (the Windows console's
// input records): the same rule key_scan follows within a burst.
struct JoinState {
    char32_t previous;
    bool pair_open; // a first regional indicator, waiting for its second
};

// Begins with a character's first code point; false when nothing joins it
// (a control character).
bool join_begin(JoinState& state, char32_t first);

// Whether point joins the character so far; if it does, state takes it in.
bool join_next(JoinState& state, char32_t point);

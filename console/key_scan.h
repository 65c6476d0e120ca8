// Splits keyboard bytes into keys, as terminals send them.
#pragma once

#include <cstddef>

struct KeyScan {
    bool need_more;   // a proper prefix of a longer key; read on if the burst has more
    std::size_t length; // bytes of the first key, at least 1, when complete
    bool two_part;    // an escape sequence: a function, cursor or Alt key
};

// Scans the first key of bytes[0..count), count >= 1. at_end says no more
// bytes follow in this burst, so the scan must decide with what it has.
// utf8: the keyboard sends UTF-8, so a lead byte's continuation bytes are
// part of its key; otherwise every byte of 0x80 and above is a key of its
// own. Never reads past count.
KeyScan key_scan(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8);

// The rule by which code points join into one character (a letter and a
// combining accent, a flag's two regional indicators, emoji joined by a zero
// width joiner), one code point at a time, for keys that come as code
// points that can be looked at before they are taken: the Windows console's
// input records. A terminal's bytes cannot be looked at without reading
// them, so there what joins a character is left as keys of its own.
struct JoinState {
    char32_t previous;
    bool pair_open; // a first regional indicator, waiting for its second
};

// Begins with a character's first code point; false when nothing joins it
// (a control character).
bool join_begin(JoinState& state, char32_t first);

// Whether point joins the character so far; if it does, state takes it in.
bool join_next(JoinState& state, char32_t point);

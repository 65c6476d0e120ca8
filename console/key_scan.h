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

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

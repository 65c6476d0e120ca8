// Splits keyboard bytes into keys, as terminals send them.
//
// A key's bytes are read one at a time, and the read takes a further byte
// only while what it has read may still grow into a longer key within its
// burst, so that nothing is read that the key it returns does not hold:
//
//   Esc              a key of its own at the end of its burst; followed in
//                    its burst, Alt with the key that follows, or the start
//                    of a sequence
//   Esc Esc ...      Alt-Esc at the end of its burst; followed in its
//                    burst, Alt with the key that the second Esc begins:
//                    Esc and a sequence, or Esc and a character (an Esc
//                    too)
//   Esc [ ...        a control sequence (CSI): parameters, intermediates,
//                    a final byte; the Linux console's Esc [ [ and a letter
//   Esc O ...        SS3: digits and semicolons, a final byte
//   a UTF-8 lead     where the keyboard sends UTF-8: its continuation bytes
//   anything else    a key of one byte
//
// A terminal sends a key's bytes in one write, and rxvt, urxvt and PuTTY
// send Alt with a key as Esc and that key's own bytes, a cursor or function
// key's sequence too: Alt-Up is Esc Esc [ A, in application mode Esc Esc O
// A, Alt-Ctrl-Up Esc Esc [ 1 ; 5 A or Esc Esc O a, Alt-F1 Esc Esc [ 11 ~.
// So the bytes of one burst are one key for as long as they can still grow
// into a longer key, Esc and any key's bytes among them (Alt with that
// key); the key ends where it is whole (a sequence's final byte) or where a
// byte cannot go on with it. The price is paid by bursts that no terminal
// sends for a key and no one types (Alt-Esc and another key within a few
// milliseconds): the byte after the second Esc is taken with them, so
// Esc Esc x is one key, and so are three Escs. Alt is taken once: after
// Esc Esc Esc the next byte begins the next key.
//
// Two kinds of burst are ambiguous, since a byte cannot be looked at before
// it is read: Esc [ and Esc O are also Alt-[ and Alt-O, and a keyboard that
// says it sends UTF-8 may send Latin-1, whose letters look like UTF-8 leads.
// The rule for both: what follows within the burst is read as the sequence's
// or the character's, and a byte that cannot go on with it ends it and is
// taken with it, one broken key (Alt-[ then Esc in one burst is one key).
// A sequence cut short by the end of its burst is one key too.
#pragma once

#include <cstddef>

struct KeyScan {
    bool need_more;     // a proper prefix of a longer key; read on if the burst has more
    std::size_t length; // bytes of the first key, at least 1, when complete
    bool two_part;      // an escape sequence: a function, cursor or Alt key
};

// Scans the first key of bytes[0..count), count >= 1. at_end says no more
// bytes follow in this burst, so the scan must decide with what it has.
// utf8: the keyboard sends UTF-8, so a lead byte's continuation bytes are
// part of its key; otherwise every byte of 0x80 and above is a key of its
// own. Never reads past count; read a byte at a time while need_more, the
// key found is every byte read.
KeyScan key_scan(const unsigned char* bytes, std::size_t count, bool at_end, bool utf8);

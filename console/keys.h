// The keys every console shares: key_read and key_waiting over the
// platform's own keys, a byte stream split into keys as terminals send
// them, and the second part of a two-part key.
#pragma once

// Whether a key is waiting that was already taken from the platform: the
// second part of a two-part key, bytes read ahead, or the end of input
// (which stands in for a key).
bool keys_waiting();

// The break key: nothing read and waiting any more.
void keys_discard();

// Holds the second part of a two-part key for the next key_read.
void keys_hold_second_part(char part);

// Takes the held second part, if there is one.
bool keys_take_second_part(char& part);

// Reads one key from backend_read_key_byte into key: a character, or 0
// with its second part held. False at the end of input. Only the key's own
// bytes are read: an escape sequence within its burst, and with utf8 the
// continuation bytes of a UTF-8 character; anything after them stays
// unread for whatever reads the keys next.
bool key_from_bytes(char& key, bool utf8);

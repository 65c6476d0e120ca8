// The keys every console shares: what has been read and not yet given out
// (the second part of a two-part key, bytes read ahead, the end of input),
// and the reading of one key from the platform: whole, or as bytes split
// into keys as terminals send them. It only reads; the notes are acted on
// in act.cpp.
#pragma once

#include "console/backend.h"

// How keys come, as the terminal taken says: whole, or as bytes (UTF-8 or
// not).
void keys_take_facts(const TerminalFacts& facts);

// Reads one key into key: a character, or 0 with its second part held.
// noted: something was noted while it waited, and a key half read is
// finished by the next call; ended: the end of input, which stays waiting.
KeyEnd keys_read(char& key);

// Whether a key is waiting that was already taken from the platform: the
// second part of a two-part key, bytes read ahead, or the end of input
// (which stands in for a key).
bool keys_waiting();

// Takes the held second part, if there is one.
bool keys_take_second_part(char& part);

// The break key: nothing read and waiting any more.
void keys_discard();

// Reads one key from backend_read_key_byte, as keys_read does, with or
// without UTF-8. Only the key's own bytes are read: an escape sequence
// within its burst, and with utf8 the continuation bytes of a UTF-8
// character; what follows them stays unread for whatever reads the keys
// next.
KeyEnd key_from_bytes(char& key, bool utf8);

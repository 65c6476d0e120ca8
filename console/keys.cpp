#include "console/keys.h"

#include <cstddef>
#include <cstring>

#include "console/key_scan.h"

namespace {

constexpr std::size_t key_buffer_size = 64;
unsigned char key_bytes[key_buffer_size];
std::size_t key_count;
bool second_part_waiting;
char second_part;
bool input_ended;
bool keys_whole;
bool keyboard_utf8 = true;

void hold_second_part(char part)
{
    second_part = part;
    second_part_waiting = true;
}

// Reads one more byte of the current key: waiting for its first, after
// that only what follows within the burst.
KeyByte read_key_byte(bool first)
{
    if (key_count == key_buffer_size || input_ended)
        return KeyByte::burst_over;
    const KeyByte got = backend_read_key_byte(key_bytes[key_count], first);
    if (got == KeyByte::read)
        ++key_count;
    else if (got == KeyByte::ended)
        input_ended = true;
    return got;
}

} // namespace

void keys_take_facts(const TerminalFacts& facts)
{
    keys_whole = facts.keys_whole;
    keyboard_utf8 = facts.keyboard_utf8;
}

KeyEnd key_from_bytes(char& key, bool utf8)
{
    if (key_count == 0) {
        const KeyByte first = read_key_byte(true);
        if (first == KeyByte::noted)
            return KeyEnd::noted;
        if (first != KeyByte::read)
            return KeyEnd::ended;
    }
    KeyScan scan = key_scan(key_bytes, key_count, false, utf8);
    while (scan.need_more) {
        // The read first, then the count it may have grown: as one call's
        // arguments their order is the compiler's (clang reads the count
        // first, and the scan then asks for one byte more).
        const KeyByte more = read_key_byte(false);
        if (more == KeyByte::noted)
            return KeyEnd::noted; // the bytes so far wait for the next call
        scan = key_scan(key_bytes, key_count, more != KeyByte::read, utf8);
    }
    key = static_cast<char>(key_bytes[0]);
    if (scan.two_part) {
        hold_second_part(static_cast<char>(key_bytes[scan.length - 1]));
        key = 0;
    }
    key_count -= scan.length;
    std::memmove(key_bytes, key_bytes + scan.length, key_count);
    return KeyEnd::key;
}

KeyEnd keys_read(char& key)
{
    if (!keys_whole)
        return key_from_bytes(key, keyboard_utf8);
    WholeKey whole{};
    const KeyEnd end = backend_read_whole_key(whole);
    if (end == KeyEnd::ended)
        input_ended = true;
    if (end != KeyEnd::key)
        return end;
    key = whole.first;
    if (whole.two_part)
        hold_second_part(whole.second);
    return end;
}

bool keys_waiting()
{
    return second_part_waiting || key_count > 0 || input_ended;
}

bool keys_take_second_part(char& part)
{
    if (!second_part_waiting)
        return false;
    second_part_waiting = false;
    part = second_part;
    return true;
}

void keys_discard()
{
    key_count = 0;
    second_part_waiting = false;
    input_ended = false; // a read would find the end again
}

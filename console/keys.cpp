#include "console/keys.h"

#include <cstddef>
#include <cstring>

#include "console/backend.h"
#include "console/console.h"
#include "console/key_scan.h"
#include "console/screen.h"

namespace {

constexpr std::size_t key_buffer_size = 64;
unsigned char key_bytes[key_buffer_size];
std::size_t key_count;
bool second_part_waiting;
char second_part;
bool input_ended;

// Reads one more byte of the current key: waiting for its first, after
// that only what follows within the burst.
bool read_key_byte(bool first)
{
    if (key_count == key_buffer_size || input_ended)
        return false;
    switch (backend_read_key_byte(key_bytes[key_count], first)) {
    case KeyByte::read: ++key_count; return true;
    case KeyByte::burst_over: return false;
    case KeyByte::input_ended: input_ended = true; return false;
    }
    return false;
}

} // namespace

bool keys_waiting()
{
    return second_part_waiting || key_count > 0 || input_ended;
}

void keys_discard()
{
    key_count = 0;
    second_part_waiting = false;
    input_ended = false; // a read would find the end again
}

void keys_hold_second_part(char part)
{
    second_part = part;
    second_part_waiting = true;
}

bool keys_take_second_part(char& part)
{
    if (!second_part_waiting)
        return false;
    second_part_waiting = false;
    part = second_part;
    return true;
}

bool key_from_bytes(char& key, bool utf8)
{
    if (key_count == 0 && !read_key_byte(true))
        return false;
    KeyScan scan = key_scan(key_bytes, key_count, false, utf8);
    while (scan.need_more) {
        // The read first, then the count it may have grown: as one call's
        // arguments their order is the compiler's (clang reads the count
        // first, and the scan then asks for one byte more).
        const bool at_end = !read_key_byte(false);
        scan = key_scan(key_bytes, key_count, at_end, utf8);
    }
    key = static_cast<char>(key_bytes[0]);
    if (scan.two_part) {
        keys_hold_second_part(static_cast<char>(key_bytes[scan.length - 1]));
        key = 0;
    }
    key_count -= scan.length;
    std::memmove(key_bytes, key_bytes + scan.length, key_count);
    return true;
}

char key_read()
{
    backend_act_on_noted_break();
    char key = 0;
    if (keys_take_second_part(key))
        return key;
    screen_send();
    if (!backend_read_key(key))
        key = '\x04'; // the end of input stands in for a key
    backend_act_on_noted_break();
    return key;
}

bool key_waiting()
{
    return keys_waiting() || backend_key_waiting();
}

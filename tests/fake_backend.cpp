#include "fake_backend.h"

#include "console/backend.h"
#include "console/keys.h"
#include "console/screen.h"

FakeBackend backend;

void reset_backend()
{
    backend = FakeBackend{};
    keys_discard();
    screen_discard();
}

std::string_view backend_line_end()
{
    return backend.line_end;
}

void backend_send(std::string_view bytes)
{
    backend.sent.emplace_back(bytes);
}

void backend_line_shown()
{
    backend.sent.emplace_back("shown");
}

void backend_screen_size(int& columns, int& rows)
{
    columns = backend.columns;
    rows = backend.rows;
}

KeyByte backend_read_key_byte(unsigned char& byte, bool first)
{
    // A burst read to its end: the next one begins only with a first byte.
    while (!backend.bursts.empty() && backend.bursts.front().empty()) {
        if (!first)
            return KeyByte::burst_over;
        backend.bursts.pop_front();
    }
    if (backend.bursts.empty())
        return first ? KeyByte::input_ended : KeyByte::burst_over;
    byte = static_cast<unsigned char>(backend.bursts.front()[0]);
    backend.bursts.front().erase(0, 1);
    return KeyByte::read;
}

void backend_act_on_noted_break() {}

bool backend_read_key(char& key)
{
    return key_from_bytes(key, backend.utf8);
}

bool backend_key_waiting()
{
    return false;
}

#include "fake_backend.h"

#include <csignal>

#include "console/keys.h"
#include "console/notes.h"
#include "console/screen.h"

FakeBackend backend;

void reset_backend()
{
    backend = FakeBackend{};
    notes.break_key = false;
    notes.ending = 0;
    notes.stop = 0;
    notes.continued = false;
    notes.resized = false;
    notes.count_acted_on = notes.count;
    keys_discard();
    screen_discard();
}

std::vector<std::string> sends()
{
    std::vector<std::string> found;
    for (const std::string& call : backend.calls)
        if (call.rfind("send:", 0) == 0)
            found.push_back(call.substr(5));
    return found;
}

namespace {

void meanwhile(const std::string& where)
{
    if (backend.meanwhile)
        backend.meanwhile(where);
}

} // namespace

void backend_start() { backend.calls.emplace_back("start"); }
void backend_take_terminal() { backend.calls.emplace_back("take terminal"); }
void backend_give_back() { backend.calls.emplace_back("give back"); }

void backend_exit(int status)
{
    throw BackendExit{status};
}

void backend_die_of(int signo)
{
    throw BackendExit{128 + signo};
}

bool backend_in_background()
{
    return backend.in_background;
}

void backend_give_back_modes() { backend.calls.emplace_back("give back modes"); }

bool backend_stop(int signo)
{
    backend.calls.push_back("stop " + std::to_string(signo));
    if (backend.stop_happens)
        note(notes.continued);
    return backend.stop_happens;
}

bool backend_stop_in_background()
{
    backend.calls.emplace_back("stop in background");
    backend.in_background = false; // continued by fg
    note(notes.continued);
    return true;
}

bool backend_take_modes_after_stop()
{
    backend.calls.emplace_back("take modes after stop");
    return backend.modes_were_anothers;
}

std::string_view backend_line_end()
{
    return backend.line_end;
}

ScreenSize backend_screen_size(bool resize_noted)
{
    if (resize_noted)
        backend.calls.emplace_back("size");
    return backend.size;
}

Sent backend_send(std::string_view bytes)
{
    meanwhile("send");
    if (noted_since_acting())
        return {0, Sent::noted, 0};
    if (backend.send_error != 0)
        return {0, Sent::failed, backend.send_error};
    backend.calls.push_back("send:" + std::string(bytes));
    return {bytes.size(), Sent::all, 0};
}

bool backend_note_may_follow(long)
{
    return backend.note_may_follow;
}

void backend_report(std::string_view what, long error)
{
    backend.calls.push_back("report:" + std::string(what) + ": " + std::to_string(error));
}

bool backend_keyboard_sends_utf8()
{
    return backend.utf8;
}

KeyByte backend_read_key_byte(unsigned char& byte, bool first)
{
    if (first)
        meanwhile("key read");
    if (first && noted_since_acting())
        return KeyByte::noted;
    // A burst read to its end: the next one begins only with a first byte.
    while (!backend.bursts.empty() && backend.bursts.front().empty()) {
        if (!first)
            return KeyByte::burst_over;
        backend.bursts.pop_front();
    }
    if (backend.bursts.empty())
        return first ? KeyByte::ended : KeyByte::burst_over;
    byte = static_cast<unsigned char>(backend.bursts.front()[0]);
    backend.bursts.front().erase(0, 1);
    return KeyByte::read;
}

bool backend_reads_whole_keys()
{
    return false;
}

KeyEnd backend_read_whole_key(WholeKey&)
{
    return KeyEnd::ended;
}

bool backend_key_waiting()
{
    return false;
}

void backend_discard_typed_keys() { backend.calls.emplace_back("discard typed keys"); }

bool backend_note_may_follow_end_of_input()
{
    return false;
}

Deadline backend_deadline_in(int ms)
{
    return {static_cast<std::int64_t>(ms) * 1'000'000};
}

bool backend_wait_until(Deadline)
{
    meanwhile("wait");
    if (noted_since_acting())
        return false;
    backend.calls.emplace_back("wait");
    return true;
}

void backend_wait_for_note(int)
{
    backend.calls.emplace_back("wait for note");
    meanwhile("wait for note");
}

ClockTime backend_time_of_day()
{
    return {12, 34, 56, 78};
}

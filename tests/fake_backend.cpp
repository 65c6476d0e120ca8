#include "fake_backend.h"

#include "console/act.h"
#include "console/keys.h"
#include "console/notes.h"
#include "console/screen.h"

FakeBackend backend;

void reset_backend()
{
    reset_notes();
    keys_discard();
    screen_reset();
    // The shared console as at the program's start: the terminal taken,
    // the job in the foreground.
    backend = FakeBackend{};
    act_on_notes(Point::start);
    backend = FakeBackend{};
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

TerminalFacts backend_take_terminal()
{
    // Kept for as long as the shared console may send it.
    static std::string line_end;
    backend.calls.emplace_back("take terminal");
    line_end = backend.line_end;
    return {line_end, backend.keys_whole, backend.utf8};
}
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

void backend_hold_stop(int signo)
{
    backend.calls.push_back("stop " + std::to_string(signo));
    meanwhile("stop");
}

void backend_let_stop_go(bool go)
{
    if (!go)
        backend.calls.emplace_back("stop dropped");
    else if (backend.stop_happens)
        note_continue();
}

bool backend_stop_in_background()
{
    backend.calls.emplace_back("stop in background");
    meanwhile("stop in background");
    if (!backend.background_stop_happens)
        return false;
    if (backend.fg_continues)
        backend.in_background = false;
    note_continue();
    return true;
}

ScreenSize backend_screen_size(bool resize_noted)
{
    if (resize_noted)
        backend.calls.emplace_back("size");
    return backend.size;
}

namespace {

Sent send(std::string_view bytes, bool key_ends, bool bounded)
{
    meanwhile("send");
    if (noted_since_acting())
        return {0, Sent::noted, 0, backend.output_takes_nothing};
    if (backend.send_error != 0)
        return {0, Sent::failed, backend.send_error};
    if (backend.output_takes_nothing) {
        const bool key_typed = key_ends && (!backend.bursts.empty() || !backend.whole_keys.empty());
        if (bounded || key_typed) {
            backend.calls.emplace_back(bounded ? "stalled until the deadline" : "stalled with a key");
            return {0, Sent::gave_up, 0, true};
        }
    }
    backend.calls.push_back("send:" + std::string(bytes));
    backend.sent += bytes;
    const bool blocked = backend.blocked_sends > 0;
    if (blocked)
        --backend.blocked_sends;
    return {bytes.size(), Sent::all, 0, blocked};
}

} // namespace

Sent backend_send_row(std::string_view bytes, bool key_ends)
{
    return send(bytes, key_ends, false);
}

Sent backend_send_until(std::string_view bytes, Deadline)
{
    return send(bytes, false, true);
}

bool backend_discard_output()
{
    backend.calls.emplace_back("discard output");
    if (!backend.output_discards)
        return false;
    backend.output_takes_nothing = false;
    return true;
}

bool backend_write_failure_may_be_noted(long)
{
    return backend.write_failure_may_be_noted;
}

void backend_report(std::string_view what, long error)
{
    backend.calls.push_back("report:" + std::string(what) + ": " + std::to_string(error));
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

KeyEnd backend_read_whole_key(WholeKey& key)
{
    meanwhile("key read");
    if (noted_since_acting())
        return KeyEnd::noted;
    if (backend.whole_keys.empty())
        return KeyEnd::ended;
    key = backend.whole_keys.front();
    backend.whole_keys.pop_front();
    return KeyEnd::key;
}

bool backend_key_waiting()
{
    if (backend.keys_whole)
        return !backend.whole_keys.empty();
    for (const std::string& burst : backend.bursts)
        if (!burst.empty())
            return true;
    return false;
}

void backend_discard_typed_keys() { backend.calls.emplace_back("discard typed keys"); }

bool backend_end_of_input_may_be_noted()
{
    return false;
}

Deadline backend_deadline_in(int ms)
{
    return {backend.now_ns + static_cast<std::int64_t>(ms) * 1'000'000};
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

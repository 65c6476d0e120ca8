#include "fake_console.h"

#include "clock/run.h"

FakeConsole fake;

namespace {

void record(std::string call)
{
    if (fake.record)
        fake.calls.push_back(std::move(call));
}

[[noreturn]] void act_on_break()
{
    record("line:^C");
    throw FakeExit{255};
}

} // namespace

void reset_fake()
{
    fake = FakeConsole{};
}

int run_program()
{
    try {
        return clock_main();
    } catch (const FakeExit& exit) {
        return exit.status;
    }
}

std::vector<std::string> calls_starting(const std::string& prefix, const std::string& suffix)
{
    std::vector<std::string> found;
    for (const std::string& call : fake.calls)
        if (call.rfind(prefix, 0) == 0 && call.size() >= prefix.size() + suffix.size() &&
            call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(call);
    return found;
}

void console_start()
{
    record("start");
}

void console_write(std::string_view text)
{
    fake.line.append(text);
}

void console_end_line()
{
    if (fake.record)
        record("line:" + fake.line);
    if (fake.on_line)
        fake.on_line(fake.line);
    fake.line.clear();
    if (fake.break_noted)
        act_on_break();
}

void console_clear()
{
    record("clear");
}

void console_goto(int column, int row)
{
    if (fake.record)
        record("goto:" + std::to_string(column) + "," + std::to_string(row));
}

char key_read()
{
    record("key_read");
    if (fake.break_noted)
        act_on_break();
    return fake.start_key;
}

bool key_waiting()
{
    record("key_waiting");
    if (fake.on_key_poll)
        fake.on_key_poll();
    return fake.key_polls++ >= fake.passes_before_key;
}

void wait_ms(int count)
{
    if (fake.record)
        record("wait:" + std::to_string(count));
    fake.waited_ms += count;
    if (++fake.waits == fake.break_at_wait)
        fake.break_noted = true;
}

ClockTime read_time_of_day()
{
    record("time");
    if (fake.clock)
        return fake.clock();
    ClockTime reading = fake.readings.empty() ? ClockTime{} : fake.readings.front();
    if (fake.readings.size() > 1)
        fake.readings.pop_front();
    return reading;
}

int console_finish(int status)
{
    record("finish");
    if (fake.break_noted)
        act_on_break();
    return status;
}

// A scripted console for the run loop: it records every call in order and
// answers from a script instead of the terminal and the system clock.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"

// Thrown where the real console would end the program.
struct FakeExit {
    int status;
};

struct FakeConsole {
    bool record = true;
    std::vector<std::string> calls; // "start", "line:<text>", "goto:1,1", "wait:7", ...

    // Readings are handed out in order; the last one repeats. clock, when
    // set, answers instead.
    std::deque<ClockTime> readings;
    std::function<ClockTime()> clock;

    char start_key = 'k';
    // key_waiting says no this many times, then yes.
    long passes_before_key = 0;
    // The wait_ms call with this number (from 1) notes a break press.
    long break_at_wait = 0;

    // Sees every line as it is shown, and every key test.
    std::function<void(const std::string&)> on_line;
    std::function<void()> on_key_poll;

    // Running state.
    std::string line;
    long waits = 0;
    long long waited_ms = 0;
    long key_polls = 0;
    bool break_noted = false;
};

extern FakeConsole fake;

void reset_fake();

// Runs clock_main and returns its status, whether it returned or exited.
int run_program();

// The recorded calls that start with prefix (and end with suffix).
std::vector<std::string> calls_starting(const std::string& prefix, const std::string& suffix = "");

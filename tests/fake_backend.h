// A scripted platform under the shared console: it records what the shared
// code asks of it, in order, and answers from a script. Where the real one
// would end the program it throws BackendExit.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/backend.h"

struct BackendExit {
    int status; // 128 + the signal for a death by one
};

struct FakeBackend {
    // What the terminal taken says, each time it is taken.
    std::string line_end = "\r\n";
    bool keys_whole = false;
    bool utf8 = true;
    ScreenSize size{80, 25};
    // What was asked, in order: "send:<bytes>", "size", "give back",
    // "discard typed keys", "give back modes", "stop <signo>", "report:<what>",
    // "wait", "wait for note", "take terminal", ...
    std::vector<std::string> calls;
    // Bursts of key bytes; the end of the last one is the end of input.
    std::deque<std::string> bursts;
    // Keys read whole, where keys_whole says so; after the last, the end of
    // input.
    std::deque<WholeKey> whole_keys;
    bool in_background = false;
    // Whether a stop happens (and is continued), whether a stop in the
    // background can (SIGTTOU not ignored), and whether the continue that
    // ends it is fg's, with the terminal the job's again, or bg's.
    bool stop_happens = true;
    bool background_stop_happens = true;
    bool fg_continues = true;
    // The next sends fail with this error (0: none do), and whether a note
    // of the same cause may follow.
    long send_error = 0;
    bool write_failure_may_be_noted = false;
    // The output takes nothing: a send stalls where a key is typed and may
    // end it, or at its deadline (else it is taken, as once the terminal
    // takes more). Whether what it holds can be thrown away (a terminal
    // without noflsh): then it takes more.
    bool output_takes_nothing = false;
    bool output_discards = true;
    // The platform's monotonic clock, which only a test moves on.
    std::int64_t now_ns = 0;
    // How many of the next sends find the output taking nothing for a
    // while before it takes them all.
    int blocked_sends = 0;
    // Every byte sent, in order, however the calls are cleared.
    std::string sent;
    // Runs at the start of every wait, send, key read and stop: where a test
    // notes what arrives then.
    std::function<void(const std::string& where)> meanwhile;
};

extern FakeBackend backend;

// A fresh platform, and the shared console's state as at the start.
void reset_backend();

// The calls that are sends, as their bytes.
std::vector<std::string> sends();

// A scripted platform under the shared console parts: it records what the
// screen writer sends and hands out key bytes in bursts.
#pragma once

#include <deque>
#include <string>
#include <vector>

struct FakeBackend {
    std::string line_end = "\r\n";
    int columns = 80;
    int rows = 25;
    // What was sent, one entry a send, and "shown" after each line shown.
    std::vector<std::string> sent;
    // Bursts of key bytes; the end of the last one is the end of input.
    std::deque<std::string> bursts;
    bool ended = false;
    // Whether the keyboard says it sends UTF-8.
    bool utf8 = true;
};

extern FakeBackend backend;

void reset_backend();

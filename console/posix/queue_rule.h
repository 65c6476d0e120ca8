// When a slow line's output queue lets a row go, and when it says the line
// has stopped taking anything: the rule alone, over the readings of the
// queue (TIOCOUTQ) and the times they were taken, for output.cpp.
#pragma once

#include <cstdint>

// A row is sent once what the line still has to send leaves room for it
// within this many bytes: about two whole passes.
constexpr long queue_most = 150;

// Until its queue has been seen to hold something, a terminal's is asked
// after each of its first sends (the banner, the first passes: a slow
// line's fills up there, but a deep FIFO may take the first rows whole),
// then at most once a second, since a line may slow down. A
// pseudo-terminal's and the kernel's console's always read empty.
struct QueueProbe {
    bool seen = false;
    int probes = 0;
    std::int64_t next_ns = 0;
};

bool queue_probe_due(const QueueProbe& probe, std::int64_t now_ns);
void queue_probed(QueueProbe& probe, long queued, std::int64_t now_ns);

// The readings of one wait for room: a queue that has not gone down for a
// while is a line that takes nothing (flow control, a reader that stopped),
// where the driver moves a UART's FIFO-full of bytes at a time: a while is
// at least 32 byte times, and at least the longest look.
struct QueueWatch {
    long least = -1;
    std::int64_t went_down_ns = 0;
};

// A reading taken at now_ns; whether the queue has stood still that long.
bool queue_stands(QueueWatch& watch, long queued, std::int64_t now_ns, long bytes_per_second);

// How long to wait before the next look: as long as what is over the room
// takes to drain at the line's speed, from 1 ms to the longest look.
long queue_wait_ms(long queued, long room, long bytes_per_second);

// The line's speed where it says none.
long line_speed(long bytes_per_second);

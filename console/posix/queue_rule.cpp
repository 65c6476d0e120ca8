#include "console/posix/queue_rule.h"

namespace {

constexpr int probes_at_first = 16;
constexpr std::int64_t probe_every_ns = 1'000'000'000;
constexpr long longest_look_ms = 100;
constexpr long standing_byte_times = 32;

} // namespace

bool queue_probe_due(const QueueProbe& probe, std::int64_t now_ns)
{
    return !probe.seen && (probe.probes < probes_at_first || now_ns >= probe.next_ns);
}

void queue_probed(QueueProbe& probe, long queued, std::int64_t now_ns)
{
    ++probe.probes;
    probe.seen = queued > 0;
    probe.next_ns = now_ns + probe_every_ns;
}

long line_speed(long bytes_per_second)
{
    return bytes_per_second > 0 ? bytes_per_second : 960;
}

bool queue_stands(QueueWatch& watch, long queued, std::int64_t now_ns, long bytes_per_second)
{
    if (watch.least < 0 || queued < watch.least) {
        watch.least = queued;
        watch.went_down_ns = now_ns;
    }
    const long byte_times_ms = standing_byte_times * 1000 / line_speed(bytes_per_second);
    const long standing_ms = byte_times_ms > longest_look_ms ? byte_times_ms : longest_look_ms;
    return now_ns - watch.went_down_ns >= static_cast<std::int64_t>(standing_ms) * 1'000'000;
}

long queue_wait_ms(long queued, long room, long bytes_per_second)
{
    const long ms = (queued - room) * 1000 / line_speed(bytes_per_second);
    return ms < 1 ? 1 : ms > longest_look_ms ? longest_look_ms : ms;
}

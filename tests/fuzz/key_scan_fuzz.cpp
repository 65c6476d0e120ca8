// Splits arbitrary input into keys the way key_from_bytes does: a byte at
// a time while a key may go on, deciding at the end of each burst; as from
// a keyboard that sends UTF-8 and from one that does not. Each key must be
// exactly the bytes read for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/key_scan.h"

namespace {

void split(const std::vector<unsigned char>& input, const std::vector<std::size_t>& burst_end, bool utf8)
{
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t have = 1;
        KeyScan scan{};
        for (;;) {
            const bool burst_over = at + have == burst_end[at + have - 1];
            // Scan from a buffer exactly as long as what has been read.
            std::vector<unsigned char> read(input.begin() + static_cast<long>(at),
                                            input.begin() + static_cast<long>(at + have));
            scan = key_scan(read.data(), read.size(), burst_over, utf8);
            if (!scan.need_more)
                break;
            if (burst_over)
                std::abort(); // must decide at the end of a burst
            ++have;
        }
        // Read a byte at a time, the key is every byte read: none is taken
        // from the terminal that the key does not hold.
        if (scan.length != have)
            std::abort();
        // Alt is taken once: a key that begins with three Escs is those three.
        if (scan.length > 3 && input[at] == 0x1b && input[at + 1] == 0x1b && input[at + 2] == 0x1b)
            std::abort();
        // Not UTF-8, a byte of its own is a key of its own.
        if (!utf8 && input[at] != 0x1b && scan.length != 1)
            std::abort();
        at += scan.length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says where bursts end; an exact copy lets ASan catch a read past the end.
    const std::uint8_t bursts = data[0];
    std::vector<unsigned char> input(data + 1, data + size);
    // burst_end[i]: one past the last byte of the burst that byte i is in.
    std::vector<std::size_t> burst_end(input.size());
    for (std::size_t i = input.size(); i-- > 0;)
        burst_end[i] = i + 1 == input.size() || ((bursts >> (i % 8)) & 1) ? i + 1 : burst_end[i + 1];
    split(input, burst_end, true);
    split(input, burst_end, false);
    return 0;
}

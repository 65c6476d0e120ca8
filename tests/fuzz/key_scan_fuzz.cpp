// Splits arbitrary input into keys the way key_read does: a byte at a time
// while a key may go on, deciding at the end of each burst.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/key_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says where bursts end; an exact copy lets ASan catch a read past the end.
    const std::uint8_t bursts = data[0];
    std::vector<unsigned char> input(data + 1, data + size);
    std::size_t at = 0;
    std::size_t burst = 0;
    while (at < input.size()) {
        std::size_t have = 1;
        KeyScan scan{};
        for (;;) {
            const bool burst_over = at + have == input.size() || ((bursts >> (burst++ % 8)) & 1);
            // Scan from a buffer exactly as long as what has been read.
            std::vector<unsigned char> read(input.begin() + static_cast<long>(at),
                                            input.begin() + static_cast<long>(at + have));
            scan = key_scan(read.data(), read.size(), burst_over);
            if (!scan.need_more)
                break;
            if (burst_over)
                std::abort(); // must decide at the end of a burst
            ++have;
        }
        if (scan.length < 1 || scan.length > have)
            std::abort();
        at += scan.length;
    }
    return 0;
}

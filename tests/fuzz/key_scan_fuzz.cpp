// Splits arbitrary input into keys the way key_from_bytes does: a byte at
// a time while a key may go on, deciding at the end of each burst, and
// reading on for what may join a character only while two bytes or more of
// the burst are still waiting.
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
    // burst_end[i]: one past the last byte of the burst that byte i is in.
    std::vector<std::size_t> burst_end(input.size());
    for (std::size_t i = input.size(); i-- > 0;)
        burst_end[i] = i + 1 == input.size() || ((bursts >> (i % 8)) & 1) ? i + 1 : burst_end[i + 1];
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t have = 1;
        KeyScan scan{};
        for (;;) {
            const std::size_t end = burst_end[at + have - 1];
            const bool burst_over = at + have == end;
            // Scan from a buffer exactly as long as what has been read.
            std::vector<unsigned char> read(input.begin() + static_cast<long>(at),
                                            input.begin() + static_cast<long>(at + have));
            scan = key_scan(read.data(), read.size(), burst_over);
            if (scan.need_more) {
                if (burst_over)
                    std::abort(); // must decide at the end of a burst
                ++have;
                continue;
            }
            if (scan.may_join && (scan.length != have || scan.two_part))
                std::abort(); // only a character that ends with the bytes read may be joined
            if (scan.may_join && end - (at + have) >= 2) {
                ++have;
                continue;
            }
            break;
        }
        if (scan.length < 1 || scan.length > have)
            std::abort();
        at += scan.length;
    }
    return 0;
}

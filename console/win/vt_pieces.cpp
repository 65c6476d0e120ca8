#include "console/win/vt_pieces.h"

namespace {

// Digits from at on, as a number; at moves past them.
int number_at(std::string_view bytes, std::size_t& at)
{
    int value = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && value < 100000)
        value = value * 10 + (bytes[at++] - '0');
    return value;
}

} // namespace

std::size_t next_vt_piece(std::string_view bytes, VtPiece& piece)
{
    if (bytes.size() >= 2 && bytes[0] == '\x1b' && (bytes[1] == '7' || bytes[1] == '8')) {
        piece = {bytes[1] == '7' ? VtPiece::save : VtPiece::restore, {}, 0, 0};
        return 2;
    }
    if (bytes.size() >= 3 && bytes[0] == '\x1b' && bytes[1] == '[') {
        std::size_t at = 2;
        const int first = number_at(bytes, at);
        int second = 1;
        if (at < bytes.size() && bytes[at] == ';') {
            ++at;
            second = number_at(bytes, at);
        }
        if (at < bytes.size() && bytes[at] == 'H') {
            piece = {VtPiece::position, {}, first > 0 ? first : 1, second > 0 ? second : 1};
            return at + 1;
        }
        if (at < bytes.size() && bytes[at] == 'J' && first == 2) {
            piece = {VtPiece::clear, {}, 0, 0};
            return at + 1;
        }
    }
    // Text runs to the next escape; an escape that starts none of the
    // sequences above is text too.
    std::size_t end = bytes.find('\x1b', 1);
    if (end == std::string_view::npos)
        end = bytes.size();
    piece = {VtPiece::text, bytes.substr(0, end), 0, 0};
    return end;
}

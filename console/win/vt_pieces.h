// The screen writer's bytes taken apart into text and the few sequences it
// writes, for a console that has no VT processing of its own.
#pragma once

#include <cstddef>
#include <string_view>

struct VtPiece {
    enum Kind { text, position, clear, save, restore } kind;
    std::string_view bytes; // the text, for a text piece
    int row;                // from 1, for a position
    int column;
};

// The first piece of bytes (not empty) and how many bytes it took.
std::size_t next_vt_piece(std::string_view bytes, VtPiece& piece);

// What each platform's console supplies to the parts that every console
// shares: the screen writer (screen.cpp) and the key splitter (keys.cpp).
#pragma once

#include <string_view>

// What ends a row on this output.
std::string_view backend_line_end();

// Sends every byte, or ends the program with status 1.
void backend_send(std::string_view bytes);

// A line has just been shown: the break key, and whatever else the platform
// has noted, is acted on here.
void backend_line_shown();

// The screen's size in columns and rows, as it is now.
void backend_screen_size(int& columns, int& rows);

enum class KeyByte { read, burst_over, input_ended };

// One byte of keyboard input. first: waits for it; otherwise takes only
// what follows within the burst of one key.
KeyByte backend_read_key_byte(unsigned char& byte, bool first);

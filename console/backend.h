// What each platform's console supplies to the parts that every console
// shares: the screen writer (screen.cpp) and the keys (keys.cpp).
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

// Acts on a noted break key, as key_read does before it returns.
void backend_act_on_noted_break();

// Waits for one key and reads it: a character, or 0 with its second part
// held (keys_hold_second_part). False at the end of input.
bool backend_read_key(char& key);

// Whether the platform holds a key, or the end of input, that has not been
// read yet. Never waits, consumes nothing.
bool backend_key_waiting();

// Text drawing into the screen buffer in the fonts of game/core/fonts.h, and the line editor.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/fonts.h"

// Gradient style, clipped to the screen: ink of glyph row r in colour + r, value-1 pixels (and with
// colour 0 everything) black.
void draw_text_gradient(const Font& font, int x, int y, const char* text, int colour);
// Plain style: the glyphs' own colours when visible != 0, else black. Pixels off the screen are
// dropped.
void draw_text(const Font& font, int x, int y, const char* text, int visible);
// Edits buffer (capacity bytes including the terminating zero) at (x, y) until Enter or Esc (Esc
// empties it), showing each state on target (the picture on display, normally video memory).
void input_text_line(const Font& font, int x, int y, int capacity, char* buffer, uint8_t* target);
// "m:ss".
std::string format_time(int seconds);

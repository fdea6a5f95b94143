// The game's four fonts, drawn from one set of 5 × 8 letter shapes, and those shapes for the
// pictures that carry lettering.
#pragma once

#include <cstdint>
#include <vector>

// Row 0..7 of the letter shape of a character code (bit 4 = leftmost of the 5 columns); 0 for rows
// and codes without a shape. Rows 0..6 carry capitals and digits, row 7 the descenders.
uint8_t letter_shape_row(int code, int row);

// 256 glyphs of width × height bytes each, as the font files hold them.
std::vector<uint8_t> make_small_font();             // 8 × 8, "8x8b.fnt"
std::vector<uint8_t> make_number_font();            // 6 × 7, "snumbers.fnt"
std::vector<uint8_t> make_big_font(bool selected);  // 14 × 14, "bloody.fnt" / "bloody2.fnt"

constexpr int kSmallFontWidth = 8, kSmallFontHeight = 8;
constexpr int kNumberFontWidth = 6, kNumberFontHeight = 7;
constexpr int kBigFontWidth = 14, kBigFontHeight = 14;

// The game's bitmap fonts (.fnt), their slots and the measuring of text: a 512-byte header whose
// first two bytes are the glyph width and height, then 256 glyphs of width x height bytes, rows top
// to bottom. Pixel 0 is transparent, 1 an outline, 2..255 ink. Text is set proportionally: each
// glyph is trimmed to its inked columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kFontSlots = 10;
constexpr int kFontHeaderBytes = 512;
constexpr int kFontGlyphCount = 256;

// Slots of the four fonts the game loads at start-up, in this order.
constexpr int kFontBloody = 0;     // "fnts\bloody.fnt": titles, the selected menu entry
constexpr int kFontSmall = 1;      // "fnts\8x8b.fnt": small text, everything during play
constexpr int kFontBloodyDim = 2;  // "fnts\bloody2.fnt": menu entries not selected
constexpr int kFontNumbers = 3;    // "fnts\snumbers.fnt"

struct Font {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> glyphs;  // 256 x width x height
};

extern Font fonts[kFontSlots];

// Empties every slot.
void reset_fonts();

// Loads the file into `into`. A missing file, or one shorter than 512 + 256 x width x height
// bytes (or whose cells are empty), prints one line to stderr and returns false leaving `into` as
// it was; bytes after the glyphs are not read.
bool load_font(const char* name, Font& into);
// The same from bytes already in memory; `name` only labels the message.
bool decode_font(const std::vector<uint8_t>& bytes, const char* name, Font& out);
// The file image of a font: width, height, 510 zero bytes, the glyphs.
std::vector<uint8_t> encode_font(int width, int height, const uint8_t* glyphs);
// Writes the font file whole or not at all. False on failure.
bool write_font(const char* name, int width, int height, const uint8_t* glyphs);

// Inked columns [left, right) of a glyph; a glyph without ink spans half the cell.
struct GlyphSpan {
    int left;
    int right;
};
// min_ink 2 ignores outline pixels (gradient style and measuring), 1 counts them (plain style).
GlyphSpan trim_glyph(const Font& font, uint8_t code, int min_ink);
bool font_usable(const Font& font);
// Width as draw_text_gradient lays the text out in `font`.
int text_width(const Font& font, const char* text);

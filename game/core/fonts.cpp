/*
 * Loads, checks, writes and measures bitmap fonts held as one byte per pixel. Loading reads the
 * whole file into memory, lets decode_font check the size against the header, and only then
 * replaces the caller's font. Writing goes the other way through encode_font. Measuring trims each
 * glyph to its inked columns and adds up what is left, so narrow letters take less room than their
 * cell.
 */
#include "game/core/fonts.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

Font fonts[kFontSlots];

GlyphSpan trim_glyph(const Font& font, uint8_t code, int min_ink) {
    const int w = font.width;
    const int h = font.height;
    const uint8_t* g = font.glyphs.data() + static_cast<size_t>(code) * w * h;
    // Starting at w doubles as "nothing found yet": the outer loop stops as soon as a column sets
    // left, and a glyph without ink keeps it at w.
    int left = w;
    for (int col = 0; col < w && left == w; ++col)
        for (int r = 0; r < h; ++r)
            if (g[r * w + col] >= min_ink) {
                left = col;
                break;
            }
    int right = 0;
    for (int col = w - 1; col >= 0 && right == 0; --col)
        for (int r = 0; r < h; ++r)
            if (g[r * w + col] >= min_ink) {
                right = col + 1;
                break;
            }
    // Only a glyph without ink gets here, with left still w and right still 0. In a cell 8 wide it
    // becomes {0, 4}, which gives a space its width.
    if (right < left) return {0, w / 2};
    return {left, right};
}

bool font_usable(const Font& font) {
    return font.width > 0 && font.height > 0 && !font.glyphs.empty();
}

void reset_fonts() {
    for (Font& f : fonts) f = Font{};
}

bool decode_font(const std::vector<uint8_t>& bytes, const char* name, Font& out) {
    if (bytes.size() < 2) {
        std::fprintf(stderr, "Font %s is too short (%zu bytes)\n", name, bytes.size());
        return false;
    }
    const int w = bytes[0];
    const int h = bytes[1];
    // For an 8x8 font this is 512 + 256 * 64 = 16896 bytes. The size must be checked before the
    // glyphs are copied, as the copy below runs up to this offset.
    const size_t expected = kFontHeaderBytes + static_cast<size_t>(kFontGlyphCount) * w * h;
    // Bytes after the glyphs are no part of the font: the reader takes what it needs.
    if (w == 0 || h == 0 || bytes.size() < expected) {
        std::fprintf(stderr, "Font %s: %zu bytes are too few for its %dx%d glyphs (%zu needed)\n",
                     name, bytes.size(), w, h, expected);
        return false;
    }
    // Nothing is written to out before this point, so a refused font leaves it unchanged.
    out.width = w;
    out.height = h;
    out.glyphs.assign(bytes.begin() + kFontHeaderBytes,
                      bytes.begin() + static_cast<std::ptrdiff_t>(expected));
    return true;
}

bool load_font(const char* name, Font& into) {
    // The biggest font there can be; of a longer file only these first bytes are read.
    constexpr size_t kReadCap = kFontHeaderBytes + static_cast<size_t>(kFontGlyphCount) * 255 * 255;
    std::vector<uint8_t> bytes;
    if (dos_read_file(name, kReadCap, &bytes) == FileRead::kMissing) {
        std::fprintf(stderr, "\n Tiedosto %s puuttuu!", name);
        return false;
    }
    Font loaded;
    if (!decode_font(bytes, name, loaded)) return false;
    into = std::move(loaded);
    return true;
}

std::vector<uint8_t> encode_font(int width, int height, const uint8_t* glyphs) {
    const size_t glyph_bytes = static_cast<size_t>(kFontGlyphCount) * width * height;
    std::vector<uint8_t> out(kFontHeaderBytes + glyph_bytes, 0);
    out[0] = static_cast<uint8_t>(width);
    out[1] = static_cast<uint8_t>(height);
    // The caller must supply 256 * width * height bytes at glyphs; no length is passed to check
    // against.
    if (glyph_bytes) std::memcpy(out.data() + kFontHeaderBytes, glyphs, glyph_bytes);
    return out;
}

bool write_font(const char* name, int width, int height, const uint8_t* glyphs) {
    const std::vector<uint8_t> bytes = encode_font(width, height, glyphs);
    return dos_write_file(name, bytes.data(), bytes.size());
}

int text_width(const Font& font, const char* text) {
    if (!font_usable(font) || !text) return 0;
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const GlyphSpan span = trim_glyph(font, *p, 2);
        // One column of space follows each glyph, the last one included: an inked span of {1, 6}
        // adds 6, and a space in a cell 8 wide adds 5.
        width += span.right - span.left + 1;
    }
    return width;
}

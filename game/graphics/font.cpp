/*
 * Draws and measures text in bitmap fonts of one byte per pixel, and loads, checks and saves font
 * files. Fonts sit in a fixed set of slots; current_font names the slot that load_font fills and
 * the text functions read, so it must be set before either. Blank columns are trimmed from each
 * glyph on the fly, which turns fixed-width cells into proportional text. Drawing goes to
 * screen_buffer, and input_text_line also copies its part of it to a target buffer between keys.
 * Without a usable font the text functions draw nothing.
 */
#include "game/graphics/font.h"

#include <cstdio>
#include <cstring>

#include "game/graphics/screen.h"
#include "game/input/keyboard.h"
#include "platform/platform.h"

Font fonts[kFontSlots];
int current_font = 0;

namespace {

// Returned for a bad slot index, so callers need a single test, font_usable, and no null case.
const Font font_none;

// A column range with right exclusive: {2, 5} covers columns 2, 3 and 4.
struct GlyphSpan {
    int left;
    int right;
};

// Inked columns of glyph `code`; min_ink 2 ignores outline pixels, 1 counts them.
GlyphSpan trim_glyph(const Font& font, uint8_t code, int min_ink) {
    const int w = font.width;
    const int h = font.height;
    const uint8_t* g = font.glyphs.data() + static_cast<size_t>(code) * w * h;
    // An inked glyph can give neither left == w nor right == 0, so these start values both stop
    // each scan at its first find and mark a blank glyph.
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
    // A glyph without enough ink, such as a space, counts as half a cell: at width 8 the span is
    // {0, 4}, and the pen moves 5 with the gap.
    if (right < left) return {0, w / 2};
    return {left, right};
}

bool font_usable(const Font& font) { return font.width > 0 && font.height > 0 && !font.glyphs.empty(); }

// The font of the current slot; an empty one when the index names no slot.
const Font& active_font() {
    static_assert(kFontSlots > 0);
    return current_font >= 0 && current_font < kFontSlots ? fonts[current_font] : font_none;
}

}  // namespace

void reset_fonts() {
    for (Font& f : fonts) f = Font{};
    current_font = 0;
}

bool decode_font(const std::vector<uint8_t>& bytes, const char* name, Font& out) {
    if (bytes.size() < 2) {
        std::fprintf(stderr, "Font %s is too short (%zu bytes)\n", name, bytes.size());
        return false;
    }
    const int w = bytes[0];
    const int h = bytes[1];
    // The size must match exactly: an 8x8 font needs 512 + 256 * 64 = 16896 bytes. `out` is
    // written after this check, so a refused file leaves it as it was.
    const size_t expected = kFontHeaderBytes + static_cast<size_t>(kFontGlyphCount) * w * h;
    if (w == 0 || h == 0 || bytes.size() != expected) {
        std::fprintf(stderr, "Font %s: %zu bytes do not match its %dx%d glyphs (%zu expected)\n", name,
                     bytes.size(), w, h, expected);
        return false;
    }
    out.width = w;
    out.height = h;
    out.glyphs.assign(bytes.begin() + kFontHeaderBytes, bytes.end());
    return true;
}

bool load_font(const char* name) {
    FILE* f = dos_fopen(name, "rb");
    if (!f) {
        std::fprintf(stderr, "\n Tiedosto %s puuttuu!\n", name);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[8192];
    size_t n;
    // The biggest possible font is 512 + 256 x 255 x 255 bytes; stop reading well past that.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < 17000000)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    if (current_font < 0 || current_font >= kFontSlots) {
        std::fprintf(stderr, "Font %s: no font slot %d\n", name, current_font);
        return false;
    }
    // Decoding into a local keeps the slot's previous font when the file is refused.
    Font loaded;
    if (!decode_font(bytes, name, loaded)) return false;
    fonts[current_font] = std::move(loaded);
    return true;
}

// Both sizes must fit in a byte, as the header stores one byte for each. The rest of the header
// stays zero, and `glyphs` must hold width * height bytes for each glyph.
std::vector<uint8_t> encode_font(int width, int height, const uint8_t* glyphs) {
    const size_t glyph_bytes = static_cast<size_t>(kFontGlyphCount) * width * height;
    std::vector<uint8_t> out(kFontHeaderBytes + glyph_bytes, 0);
    out[0] = static_cast<uint8_t>(width);
    out[1] = static_cast<uint8_t>(height);
    if (glyph_bytes) std::memcpy(out.data() + kFontHeaderBytes, glyphs, glyph_bytes);
    return out;
}

bool write_font(const char* name, int width, int height, const uint8_t* glyphs) {
    const std::vector<uint8_t> bytes = encode_font(width, height, glyphs);
    return dos_write_file(name, bytes.data(), bytes.size());
}

namespace {

// Lays out and draws the text in one of the two styles: the gradient style trims to ink >= 2, draws
// one extra column each side for the outline and colours ink by row (`value` = the colour); the
// plain style trims to any pixel and copies the glyph's colours (`value` = the visible flag).
void draw_glyphs(int x, int y, const char* text, bool gradient, int value) {
    const Font& font = active_font();
    if (!font_usable(font) || !text) return;
    const int w = font.width;
    const int h = font.height;
    int pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const GlyphSpan span = trim_glyph(font, *p, gradient ? 2 : 1);
        const uint8_t* g = font.glyphs.data() + static_cast<size_t>(*p) * w * h;
        // The outline lies one column outside the ink, so the range grows by one on each side but
        // stays within the cell.
        const int c0 = gradient && span.left > 0 ? span.left - 1 : span.left;
        const int c1 = gradient ? (span.right + 1 < w ? span.right + 1 : w) : span.right;
        for (int r = 0; r < h; ++r) {
            const int sy = y + r;
            if (sy < 0 || sy >= kScreenH) continue;
            // Each row down takes the next palette index, which makes the gradient; the sum wraps
            // at 256.
            const uint8_t ink = static_cast<uint8_t>(value + r);
            uint8_t* row = screen_buffer + sy * kScreenW;
            for (int col = c0; col < c1; ++col) {
                const uint8_t v = g[r * w + col];
                if (v == 0) continue;
                // The first inked column lands on the pen and a left outline one pixel before it.
                // With span {2, 5}, columns 2 to 4 go to pen + 0 to 2.
                const int sx = x + pen + col - span.left;
                if (sx < 0 || sx >= kScreenW) continue;
                if (gradient)
                    row[sx] = (value != 0 && v != 1) ? ink : 0;
                else
                    row[sx] = value ? v : 0;
            }
        }
        // The extra pixel is the gap between glyphs, which the outlines of two neighbours share.
        pen += span.right - span.left + 1;
    }
}

}  // namespace

void draw_text_gradient(int x, int y, const char* text, int colour) { draw_glyphs(x, y, text, true, colour); }

void draw_text(int x, int y, const char* text, int visible) { draw_glyphs(x, y, text, false, visible); }

// Adds up the pen steps of the gradient style, including the gap after the last glyph: spans 3 and
// 4 wide give 3 + 1 + 4 + 1 = 9.
int text_width(const char* text) {
    const Font& font = active_font();
    if (!font_usable(font) || !text) return 0;
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const GlyphSpan span = trim_glyph(font, *p, 2);
        width += span.right - span.left + 1;
    }
    return width;
}

// Edits `buffer` in place until Enter keeps it or Escape empties it. `capacity` counts the
// terminating zero, and text already in the buffer is shown and can be edited. `target` is laid
// out like the screen.
void input_text_line(int x, int y, int capacity, char* buffer, uint8_t* target) {
    const Font& font = active_font();
    if (!font_usable(font) || capacity <= 0 || !buffer || !target) return;
    const int w = font.width;
    const int h = font.height;
    if (x < 0 || x >= kScreenW || y < 0 || y >= kScreenH) return;
    buffer[capacity - 1] = 0;

    // The strip runs on past the row's end into the next rows, as the screen's bytes lie.
    const int strip_bytes = h * kScreenW;
    const int origin = y * kScreenW + x;
    // The background is saved before any text is drawn, because backspace needs it to erase a
    // glyph.
    std::vector<uint8_t> strip(strip_bytes, 0);
    const int available = kScreenSize - origin < strip_bytes ? kScreenSize - origin : strip_bytes;
    std::memcpy(strip.data(), target + origin, available);

    const int rect_w = capacity * w < kScreenW - x ? capacity * w : kScreenW - x;
    const int rect_h = h < kScreenH - y ? h : kScreenH - y;
    for (;;) {
        draw_text(x, y, buffer, 1);
        for (int r = 0; r < rect_h; ++r) {
            const int at = (y + r) * kScreenW + x;
            std::memcpy(target + at, screen_buffer + at, rect_w);
        }
        const int c = read_char();
        if (c == 13) break;
        if (c == 27) {
            buffer[0] = 0;
            break;
        }
        const int len = static_cast<int>(std::strlen(buffer));
        if (c == 0) {
            read_char();  // a key without a character: its scan code follows, and is no text
            continue;
        }
        if (c == 8) {
            if (len > 0) buffer[len - 1] = 0;
            // With the last character gone, the text's new width is where the erased glyph began.
            // One cell of background is put back there, and the next pass copies it to `target`.
            const int tw = text_width(buffer);
            for (int r = 0; r < rect_h; ++r)
                for (int col = 0; col < w; ++col) {
                    const int src = r * kScreenW + tw + col;
                    const int sx = x + tw + col;
                    if (src >= strip_bytes || sx >= kScreenW) continue;
                    screen_buffer[(y + r) * kScreenW + sx] = strip[src];
                }
        } else if (len < capacity - 1) {
            buffer[len] = static_cast<char>(c);
            buffer[len + 1] = 0;
        }
    }
}

// Minutes are not split into hours, and seconds take two digits: 65 gives 1:05 and 3600 gives
// 60:00.
std::string format_time(int seconds) {
    char text[24];
    const int rest = seconds % 60;
    std::snprintf(text, sizeof text, "%d:%s%d", seconds / 60, rest < 10 ? "0" : "", rest);
    return text;
}

#include "game/graphics/text.h"

#include <cstdio>
#include <cstring>

#include "game/core/screen.h"
#include "game/input/keyboard.h"

namespace {

// Lays out and draws the text in one of the two styles: the gradient style trims to ink >= 2, draws
// one extra column each side for the outline and colours ink by row (`value` = the colour); the
// plain style trims to any pixel and copies the glyph's colours (`value` = the visible flag).
void draw_glyphs(const Font& font, int x, int y, const char* text, bool gradient, int value) {
    if (!font_usable(font) || !text) return;
    const int w = font.width;
    const int h = font.height;
    int pen = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const GlyphSpan span = trim_glyph(font, *p, gradient ? 2 : 1);
        const uint8_t* g = font.glyphs.data() + static_cast<size_t>(*p) * w * h;
        const int c0 = gradient && span.left > 0 ? span.left - 1 : span.left;
        const int c1 = gradient ? (span.right + 1 < w ? span.right + 1 : w) : span.right;
        for (int r = 0; r < h; ++r) {
            const int sy = y + r;
            if (sy < 0 || sy >= kScreenHeight) continue;
            const uint8_t ink = static_cast<uint8_t>(value + r);
            uint8_t* row = screen_buffer + sy * kScreenWidth;
            for (int col = c0; col < c1; ++col) {
                const uint8_t v = g[r * w + col];
                if (v == 0) continue;
                const int sx = x + pen + col - span.left;
                if (sx < 0 || sx >= kScreenWidth) continue;
                if (gradient)
                    row[sx] = (value != 0 && v != 1) ? ink : 0;
                else
                    row[sx] = value ? v : 0;
            }
        }
        pen += span.right - span.left + 1;
    }
}

}  // namespace

void draw_text_gradient(const Font& font, int x, int y, const char* text, int colour) {
    draw_glyphs(font, x, y, text, true, colour);
}

void draw_text(const Font& font, int x, int y, const char* text, int visible) {
    draw_glyphs(font, x, y, text, false, visible);
}

void input_text_line(const Font& font, int x, int y, int capacity, char* buffer, uint8_t* target) {
    if (!font_usable(font) || capacity <= 0 || !buffer || !target) return;
    const int w = font.width;
    const int h = font.height;
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    buffer[capacity - 1] = 0;

    // The strip runs on past the row's end into the next rows, as the screen's bytes lie.
    const int strip_bytes = h * kScreenWidth;
    const int origin = y * kScreenWidth + x;
    std::vector<uint8_t> strip(strip_bytes, 0);
    const int available = kScreenBytes - origin < strip_bytes ? kScreenBytes - origin : strip_bytes;
    std::memcpy(strip.data(), target + origin, available);

    const int rect_w = capacity * w < kScreenWidth - x ? capacity * w : kScreenWidth - x;
    const int rect_h = h < kScreenHeight - y ? h : kScreenHeight - y;
    for (;;) {
        draw_text(font, x, y, buffer, 1);
        for (int r = 0; r < rect_h; ++r) {
            const int at = (y + r) * kScreenWidth + x;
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
            const int tw = text_width(font, buffer);
            for (int r = 0; r < rect_h; ++r)
                for (int col = 0; col < w; ++col) {
                    const int src = r * kScreenWidth + tw + col;
                    const int sx = x + tw + col;
                    if (src >= strip_bytes || sx >= kScreenWidth) continue;
                    screen_buffer[(y + r) * kScreenWidth + sx] = strip[src];
                }
        } else if (len < capacity - 1) {
            buffer[len] = static_cast<char>(c);
            buffer[len + 1] = 0;
        }
    }
}

std::string format_time(int seconds) {
    char text[24];
    const int rest = seconds % 60;
    std::snprintf(text, sizeof text, "%d:%s%d", seconds / 60, rest < 10 ? "0" : "", rest);
    return text;
}

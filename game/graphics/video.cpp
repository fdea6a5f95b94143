/*
 * Tracks the current video mode, writes the palette and copies frames into video memory. Setting a
 * mode fills video_state, from which the banked copy takes its size. The wave transitions call
 * wave_frame as the clock advances; it distorts the picture and dims the palette together, so each
 * transition ends by setting the exact final palette and picture itself.
 */
#include "game/graphics/video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/core/assets.h"
#include "game/core/screen.h"
#include "platform/platform.h"

namespace {

// The current mode as the video module knows it.
struct VideoModeState {
    int width = 320;
    int height = 200;
    int bits = 8;
    long screen_bytes = 64000;
    int granularity_kb = 64;
    int bank = 0;
};
VideoModeState video_state;

struct ModeInfo {
    int mode, width, height, bits, granularity_kb;
};
// What the video BIOS reports for the modes this machine has.
constexpr ModeInfo kModes[] = {{0x03, 80, 25, 4, 64}, {0x13, 320, 200, 8, 64}};

// Null for a mode that is not in the list; otherwise a pointer into the constant list, which stays
// valid.
const ModeInfo* find_mode(int mode) {
    for (const ModeInfo& info : kModes)
        if (info.mode == mode) return &info;
    return nullptr;
}

}  // namespace

int set_video_mode(int mode) {
    // The BIOS goes first, so a refused mode leaves video_state describing the one still in use.
    if (!video_bios_set_mode(mode)) return 0;
    vbe_get_mode_info(mode);
    if (mode == 0x13) {
        video_state.width = 320;
        video_state.height = 200;
        video_state.bits = 8;
    }
    // Bits to bytes: 320 * 200 * 8 >> 3 = 64000. vbe_get_mode_info does not update this figure, so
    // it is worked out here after that call.
    video_state.screen_bytes =
        (static_cast<long>(video_state.width) * video_state.height * video_state.bits) >> 3;
    vbe_set_bank(0);
    return 1;
}

int vbe_get_mode_info(int mode) {
    const ModeInfo* info = find_mode(mode);
    if (!info) return 0;
    video_state.granularity_kb = info->granularity_kb;
    video_state.width = info->width;
    video_state.height = info->height;
    video_state.bits = info->bits;
    return 1;
}

void vbe_set_bank(int bank) {
    if (bank == video_state.bank) return;
    video_state.bank = bank;
    // Mode 13h's frame fits one 64 KB window: no other bank exists on this machine.
}

void vbe_present_banked(const uint8_t* image) {
    // The smaller size bounds both the read from image and the write to the screen. In mode 0x13
    // that is at most 64000 bytes, so the loop runs once, with bank 0.
    long remaining = std::min<long>(video_state.screen_bytes, kScreenBytes);
    uint8_t* window = video_memory();
    for (int bank = 0; remaining > 0; ++bank) {
        vbe_set_bank(bank);
        long bytes = std::min<long>(remaining, 65536);
        std::memcpy(window, image, static_cast<size_t>(bytes));
        remaining -= 65536;
        image += 65536;
    }
}

int vbe_detect() { return 1; }

void set_palette(const uint8_t* source, int level) {
    // One index write is enough: the DAC moves on to the next colour by itself after every three
    // components.
    vga_dac_write_index(0);
    for (int i = 0; i < kPaletteBytes; ++i) {
        // Level 256 keeps the stored value and 128 halves it: 63 * 128 >> 8 = 31.
        int value = (source[i] * level) >> 8;
        vga_dac_write(static_cast<uint8_t>(std::clamp(value, 0, 63)));
    }
}

void set_palette_entry(int index, int red, int green, int blue) {
    vga_dac_write_index(static_cast<uint8_t>(index));
    vga_dac_write(static_cast<uint8_t>(red));
    vga_dac_write(static_cast<uint8_t>(green));
    vga_dac_write(static_cast<uint8_t>(blue));
}

int load_palette_file(const char* name) {
    FILE* file = dos_fopen(name, "rb");
    if (!file) return 1;
    uint8_t colours[kPaletteBytes];
    // The palette changes only when all its bytes were read; a short file leaves the current
    // colours.
    if (std::fread(colours, 1, sizeof colours, file) == sizeof colours) set_palette(colours, 256);
    std::fclose(file);
    return 1;
}

void wait_retrace() { wait_vertical_retrace(); }

void set_text_cursor(int, int) {
    // The console keeps its own cursor; nothing to move.
}

// A loop that presents without waiting (a key left held, as Enter on a volume line) would
// otherwise never see the key's release: on a PC the interrupts came meanwhile.
void present_screen() {
    std::memcpy(video_memory(), screen_buffer, kScreenBytes);
    let_interrupts_run();
}

void wave_frame(int amount, const uint8_t* src, const uint8_t* colours) {
    uint8_t* video = video_memory();
    // The swing grows with amount: 128 gives 15 and 256 gives 30.
    int amp = (amount * 30) >> 8;
    int column_shift[kScreenWidth];
    // The column shifts are the same for every row, so they are worked out once per frame. Adding
    // amount moves the phase, which makes the wave travel as it grows, and the mask keeps the
    // index within 0..255.
    for (int k = 0; k < kScreenWidth; ++k)
        column_shift[k] = k + ((amp * wave_table[(amount + k) & 255]) >> 8);
    for (int r = 0; r < kScreenHeight; ++r) {
        uint8_t* row = video + r * kScreenWidth;
        // Rows are displaced by the same wave; a row whose source falls outside the picture is
        // black.
        int s = r + ((amp * wave_table[(amount + r) & 255]) >> 8);
        if (s < 0 || s >= kScreenHeight) {
            std::memset(row, 0, kScreenWidth);
            continue;
        }
        const uint8_t* source_row = src + s * kScreenWidth;
        for (int k = 0; k < kScreenWidth; ++k) {
            int column = column_shift[k];
            row[k] = (column <= 0 || column >= kScreenWidth) ? 0 : source_row[column];
        }
    }
    // Distortion and darkness go together: amount 64 leaves level 192, and 256 is black.
    set_palette(colours, std::max(256 - amount, 0));
}

namespace {

// Draws a frame per clock tick for 64 hundredths; amount_at maps elapsed hundredths to 0..256.
template <typename AmountAt>
void run_wave(const uint8_t* src, const uint8_t* colours, AmountAt amount_at) {
    uint32_t t0 = get_ticks();
    uint32_t prev = 0;
    while (get_ticks() < t0 + 64) {
        // Waits for a new tick, so no tick is drawn twice. A slow frame skips ticks without
        // lengthening the transition, because the amount follows the clock and not the frame
        // count.
        uint32_t now;
        while ((now = get_ticks()) == prev) idle();
        prev = now;
        int elapsed = static_cast<int>(now - t0);
        // A late tick can take elapsed past 64, where wave_in's 256 - 65 * 4 = -4 has to be held
        // at 0.
        wave_frame(std::clamp(amount_at(elapsed), 0, 256), src, colours);
    }
}

}  // namespace

void wave_in(const uint8_t* src, const uint8_t* colours) {
    // Black first, so that the old contents of video memory are not seen while the first frame is
    // awaited.
    set_palette(colours, 0);
    run_wave(src, colours, [](int elapsed) { return 256 - elapsed * 4; });
    set_palette(colours, 256);
    // The last wave frame may still be shifted, and wave_frame blanks source column 0, so the
    // plain copy completes the picture.
    std::memcpy(video_memory(), src, kScreenBytes);
}

void wave_out(const uint8_t* src, const uint8_t* colours) {
    run_wave(src, colours, [](int elapsed) { return elapsed * 4; });
    // The last frame may stop short of full darkness, as tick 63 gives only 252, so black is set
    // outright before the picture is cleared.
    set_palette(colours, 0);
    std::memset(video_memory(), 0, kScreenBytes);
}

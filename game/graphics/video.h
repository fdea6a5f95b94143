// Video modes, the colour registers, presentation and the wave transition.
#pragma once

#include <cstdint>

#include "game/core/level_clock.h"

// Video BIOS mode setting (3 = text, 0x13 = 320x200x256). 1 on success, else 0.
int set_video_mode(int mode);
int vbe_get_mode_info(int mode);
void vbe_set_bank(int bank);
void vbe_present_banked(const uint8_t* image);
int vbe_detect();

// All 256 registers at a brightness level: component = min((v * level) >> 8, 63); 256 = as stored.
void set_palette(const uint8_t* palette, int level);
void set_palette_entry(int index, int red, int green, int blue);
int load_palette_file(const char* name);
void wait_retrace();
void set_text_cursor(int column, int row);

// Copies the ScreenBuffer to video memory.
void present_screen();
// One distorted frame of src straight to video memory, palette dimmed by amount (0..256).
void wave_frame(int amount, const uint8_t* src, const uint8_t* palette);
// 0.64 s transitions from black to src and from src to black.
void wave_in(const uint8_t* src, const uint8_t* palette);
void wave_out(const uint8_t* src, const uint8_t* palette);

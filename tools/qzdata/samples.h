// The nine sound effects of wavs/, synthesised. Each is written at about the rate the game plays it
// (the game passes its own rate to the kit), so the file as stored sounds as it does in play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SampleDesign {
    const char* file;  // under wavs/
    int rate;          // the rate stored in the file
};

// In the order the game loads them.
constexpr std::array<SampleDesign, 9> kSampleDesigns = {{
    {"pistol.wav", 16000},  // pistol and auto rifle at 16000, Uzi at 22000
    {"rifle.wav", 13000},   // shotgun 13000, auto shotgun 15000
    {"explo.wav", 12000},   // 13000 / 12000 / 10000 for light, medium, heavy blasts
    {"death.wav", 18500},   // 17001..20000
    {"klik.wav", 22050},    // menus 22500 / 22000, pick-ups 11250
    {"hit.wav", 10000},     // punches and kicked body parts
    {"sinko.wav", 17000},   // grenade launchers 16000..18000
    {"woosh.wav", 20000},   // burning to death
    {"flame.wav", 11025},   // flame thrower, retriggered every tenth frame
}};

// Signed 16-bit mono frames of sample `index` (of kSampleDesigns), the same on every call.
std::vector<int16_t> make_sample(size_t index);

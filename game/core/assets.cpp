/*
 * Holds the buffers, tables and level catalogue that last the whole run. One table pairs each
 * buffer's global pointer with its size, and allocate_assets and free_assets both walk it.
 * compute_dark_floor needs floor_sheet filled first, and scan_levels needs scan_episodes run
 * before it, because it builds its search paths from the names found there.
 */
#include "game/core/assets.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/core/screen.h"
#include "game/core/trig.h"
#include "platform/platform.h"

uint8_t* floor_sheet = nullptr;
uint8_t* dark_floor = nullptr;
uint8_t* wall_sheet = nullptr;
uint8_t* player_sheet = nullptr;
uint8_t* enemy_sheets[kEnemyTypeCount] = {};
uint8_t* ware_sheet = nullptr;
uint8_t* picture_buffer = nullptr;
uint8_t* c4_sheet = nullptr;
uint8_t* bomb_sheet = nullptr;
uint8_t* target_sheet = nullptr;
uint8_t* bodyparts_sheet = nullptr;
uint8_t* effects_sheet = nullptr;
uint8_t* shadows_sheet = nullptr;
uint8_t* crates_sheet = nullptr;

float sine_table[360];
float cosine_table[360];
int32_t wave_table[256];

EpisodeCatalogue catalogue;

namespace {

// pointer is the address of the global itself, so the loops can set and clear it. A sheet without
// a row in the table would stay null.
struct AssetBuffer {
    uint8_t** pointer;
    long bytes;
};

// In allocation order; freed in the same order at shutdown.
const AssetBuffer kAssetBuffers[] = {
    {&screen_buffer, kScreenBytes},       {&floor_sheet, kFloorSheetBytes},
    {&dark_floor, kFloorSheetBytes},      {&wall_sheet, kWallSheetBytes},
    {&player_sheet, kPlayerSheetBytes},   {&enemy_sheets[0], kEnemySheetBytes},
    {&enemy_sheets[1], kEnemySheetBytes}, {&enemy_sheets[2], kEnemySheetBytes},
    {&enemy_sheets[3], kEnemySheetBytes}, {&enemy_sheets[4], kEnemySheetBytes},
    {&enemy_sheets[5], kEnemySheetBytes}, {&enemy_sheets[6], kEnemySheetBytes},
    {&ware_sheet, kWareSheetBytes},       {&picture_buffer, kPictureBufferBytes},
    {&c4_sheet, kC4SheetBytes},           {&bomb_sheet, kBombSheetBytes},
    {&target_sheet, kTargetSheetBytes},   {&bodyparts_sheet, kBodypartsSheetBytes},
    {&effects_sheet, kEffectsSheetBytes}, {&shadows_sheet, kShadowsSheetBytes},
    {&crates_sheet, kCratesSheetBytes},   {&palette, kPaletteBytes},
};

// Copies a directory-search name into a catalogue slot; names that do not fit an 8.3 slot are
// left out rather than cut (a cut name would name nothing on disk).
bool store_name(char (&slot)[kCatalogueNameBytes], const std::string& name) {
    // The slot's 13 bytes include the zero: ABCDEFGH.LEV, 12 characters, just fits, and 13 are
    // refused.
    if (name.empty() || name.size() >= kCatalogueNameBytes) return false;
    std::memcpy(slot, name.c_str(), name.size() + 1);
    return true;
}

void scan_level_list(const std::string& pattern, int list) {
    int& count = catalogue.level_counts[list];
    count = 0;
    for (const DosFindEntry& entry : dos_find(pattern, kDosNormal)) {
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.attributes & kDosSubdirectory) continue;
        // Checked before storing, so the count cannot pass the array's end; it moves on only when
        // a name was stored, so a refused one leaves no gap.
        if (count >= kMaxLevelsPerList) break;
        if (store_name(catalogue.level_names[list][count], entry.name)) ++count;
    }
}

}  // namespace

bool allocate_assets() {
    for (const AssetBuffer& buffer : kAssetBuffers) {
        *buffer.pointer = new (std::nothrow) uint8_t[static_cast<size_t>(buffer.bytes)]();
        // Buffers allocated before the failure stay set, for free_assets to release.
        if (!*buffer.pointer) return false;
    }
    return true;
}

void free_assets() {
    for (const AssetBuffer& buffer : kAssetBuffers) {
        // delete[] accepts null, so this also works after a partial allocation, and clearing the
        // pointer makes a second call harmless.
        delete[] * buffer.pointer;
        *buffer.pointer = nullptr;
    }
}

void build_trig_tables() {
    // The arguments as the tables have always been made; our own sine keeps the values from
    // depending on the C library.
    for (int i = 0; i < 360; ++i) {
        sine_table[i] = static_cast<float>(sine(2.0 * M_PI * i / 360.0));
        cosine_table[i] = static_cast<float>(cosine(2.0 * M_PI * i / 360.0));
    }
    // Element 32 is 255 * 0.707 = 180.3, stored as 180; element 160, its mirror, is -180.
    for (int i = 0; i < 256; ++i)
        wave_table[i] = static_cast<int32_t>(255.0 * sine(2.0 * M_PI * i / 256.0));
}

void compute_dark_floor(const uint8_t* game_palette) {
    for (int k = 0; k < kFloorSheetBytes; ++k) {
        int v = floor_sheet[k];
        double luminance = 0.2 * game_palette[3 * v] + 0.5 * game_palette[3 * v + 1] +
                           0.3 * game_palette[3 * v + 2];
        // Components of 0..63 keep the result in 208..223, the brightest colours lowest: 20, 40,
        // 10 gives 4 + 20 + 3 = 27, and 223 - (27 >> 2) = 217.
        int level = static_cast<int>(luminance);
        dark_floor[k] = static_cast<uint8_t>(223 - (level >> 2));
    }
}

void scan_episodes() {
    catalogue.episode_count = 0;
    for (const DosFindEntry& entry : dos_find("levs\\*.", kDosSubdirectory)) {
        if (entry.name == "." || entry.name == "..") continue;
        if (catalogue.episode_count >= kMaxEpisodes) break;
        if (store_name(catalogue.episode_names[catalogue.episode_count], entry.name))
            ++catalogue.episode_count;
    }
}

void scan_levels() {
    scan_level_list("levs\\*.lev", 0);
    // List 0 is taken by the loose levels, so the last possible episode, 254, fills list 255, the
    // last of the 256.
    for (int k = 0; k < catalogue.episode_count && k < kMaxEpisodes; ++k)
        scan_level_list(std::string("levs\\") + catalogue.episode_names[k] + "\\*.lev", k + 1);
}

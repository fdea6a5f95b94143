// The buffers and tables made at start-up and kept for the whole run: the sprite and tile sheets,
// the full-screen picture buffer, the trigonometry and wave tables and the episode catalogue.
#pragma once

#include <cstdint>

// Sizes of the sheets as the drawing code relies on them (width x height of their pictures).
constexpr int kFloorSheetBytes = 64000;    // floor1.kvp 320x200
constexpr int kWallSheetBytes = 64000;     // walls1.kvp 320x200
constexpr int kPlayerSheetBytes = 618976;  // rambo2.kvp 928x667
constexpr int kEnemySheetBytes = 215296;   // enemyN.kvp 928x232
constexpr int kEnemyTypeCount = 7;
constexpr int kWareSheetBytes = 64000;      // ware.kvp 320x200
constexpr int kPictureBufferBytes = 64000;  // full-screen pictures
constexpr int kC4SheetBytes = 64;           // c4.kvp 8x8
constexpr int kBombSheetBytes = 49;         // bomb.kvp 7x7
constexpr int kTargetSheetBytes = 49;       // target.kvp 7x7
constexpr int kBodypartsSheetBytes = 6400;  // bodyp.kvp 320x20
constexpr int kEffectsSheetBytes = 26240;   // effects.kvp 320x82
constexpr int kShadowsSheetBytes = 6400;    // shadows.kvp 320x20
constexpr int kCratesSheetBytes = 4480;     // crates.kvp 320x14

extern uint8_t* floor_sheet;
extern uint8_t* dark_floor;  // floor_sheet mapped to 208..223 by brightness
extern uint8_t* wall_sheet;
extern uint8_t* player_sheet;
extern uint8_t* enemy_sheets[kEnemyTypeCount];
extern uint8_t* ware_sheet;
extern uint8_t* picture_buffer;
extern uint8_t* c4_sheet;
extern uint8_t* bomb_sheet;
extern uint8_t* target_sheet;
extern uint8_t* bodyparts_sheet;
extern uint8_t* effects_sheet;
extern uint8_t* shadows_sheet;
extern uint8_t* crates_sheet;

// Angles are whole degrees 0..359; a step of length s in direction a moves by (s sin a, s cos a).
extern float sine_table[360];
extern float cosine_table[360];
// 255 sin(2 pi i / 256), truncated toward zero: the wave transition's table.
extern int32_t wave_table[256];

// Episode catalogue: list 0 holds the .lev files directly in levs\, list k + 1 those of episode k.
constexpr int kMaxEpisodes = 255;
constexpr int kMaxLevelsPerList = 1024;
constexpr int kCatalogueNameBytes = 13;  // an 8.3 name and its terminating zero
struct EpisodeCatalogue {
    char episode_names[kMaxEpisodes][kCatalogueNameBytes];
    int episode_count;
    char level_names[kMaxEpisodes + 1][kMaxLevelsPerList][kCatalogueNameBytes];
    int level_counts[kMaxEpisodes + 1];
};
extern EpisodeCatalogue catalogue;

// Allocates every sheet and the picture buffer (zero-filled). False if memory ran out.
bool allocate_assets();
void free_assets();
// sine_table, cosine_table and wave_table.
void build_trig_tables();
// dark_floor from floor_sheet and the game palette (6-bit components).
void compute_dark_floor(const uint8_t* game_palette);
// Fills the catalogue from levs\ (episode directories and loose levels).
void scan_episodes();
void scan_levels();

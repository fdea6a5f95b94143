/*
 * Turns level files into the global level and fills the world from it. load_level reads the bytes,
 * decode_level checks and unpacks them into a LevelFile, and use_level installs that; encode_level
 * is the way back to bytes. populate_level then sets out enemies and crates from the installed
 * level. Enemies keep away from the start blocks stored in the level, but crates keep away from
 * the players' current positions, so players must be in place first. Both draw from qz_rand, so
 * the order and number of draws decide the layout.
 */
#include "game/world/level.h"

#include <cstdio>
#include <cstring>

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/player.h"
#include "platform/platform.h"

LevelMap level;

namespace {

// Message of the latest failed load, emptied by a successful one.
struct LevelLoadState {
    std::string error;
};
LevelLoadState load_state;

constexpr int kTileCount = 160;
constexpr int kShadowTiles = 16;
constexpr int kLightSizes = 10;
// 12 x 1000 x 1000 blocks plus the fixed parts stays well below this: all a level can hold.
constexpr size_t kMaxLevelFileBytes = 16u * 1024u * 1024u;

// Version 1 files have shorter crate tables. Encoder, decoder and place_items all take their
// lengths from these two functions, so they stay in step.
int weapon_entries(int version) { return version == 1 ? 9 : kWeaponCrateKinds; }
int ammo_entries(int version) { return version == 1 ? 7 : kAmmoCrateKinds; }

// Lowest byte first whatever the machine: 258 becomes 2, 1, 0, 0. Shifting the unsigned copy keeps
// negative values well defined.
void put32(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void put_counts(std::vector<uint8_t>& out, const ItemCounts& c, int version) {
    for (int j = 0; j < weapon_entries(version); ++j) put32(out, c.weapons[j]);
    for (int j = 0; j < ammo_entries(version); ++j) put32(out, c.ammo[j]);
    put32(out, c.energy);
}

// The get functions don't check the length themselves; has must have covered the bytes first. That
// also keeps pos_ at or below size_, so the subtraction in has can't wrap.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool has(size_t bytes) const { return size_ - pos_ >= bytes; }
    int32_t get32() {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    void get_bytes(void* to, size_t n) {
        std::memcpy(to, data_ + pos_, n);
        pos_ += n;
    }
    size_t pos() const { return pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

std::string short_file(size_t size, size_t needed) {
    return "ends after " + std::to_string(size) + " bytes, its counts need " +
           std::to_string(needed);
}

// Lights and emitters lie on or near the map; values this far out would only overflow the
// drawing's and the effects' arithmetic.
constexpr int32_t kMaxPixelReach = 20 * kBlockSize * kMaxLevelSide;
// The number is spelled out by hand and has to follow kMaxPixelReach.
constexpr const char* kFarOff = ", coordinates and speeds lie within 400000";
bool near_map(int32_t value) { return value >= -kMaxPixelReach && value <= kMaxPixelReach; }

void read_counts(Reader& in, ItemCounts& c, int version) {
    // Reset first, so the entries a version 1 file lacks hold nothing left from before.
    c = ItemCounts{};
    for (int j = 0; j < weapon_entries(version); ++j) c.weapons[j] = in.get32();
    for (int j = 0; j < ammo_entries(version); ++j) c.ammo[j] = in.get32();
    c.energy = in.get32();
}

}  // namespace

void reset_level() { level = LevelMap{}; }

// Writes the fields in exactly the order decode_level reads them; a change to one needs the same
// change in the other. Nothing is checked here: blocks must already hold width x height entries,
// or the result won't decode as meant.
std::vector<uint8_t> encode_level(const LevelFile& file) {
    std::vector<uint8_t> out;
    put32(out, file.version);
    put32(out, file.width);
    put32(out, file.height);
    for (const Block& b : file.blocks) {
        put32(out, b.type);
        put32(out, b.tile);
        put32(out, b.shadow);
    }
    for (int s = 0; s < 2; ++s) {
        put32(out, file.start_x[s]);
        put32(out, file.start_y[s]);
    }
    put32(out, static_cast<int32_t>(file.lights.size()));
    for (const LevelLight& l : file.lights) {
        put32(out, l.x);
        put32(out, l.y);
        put32(out, l.size);
    }
    put32(out, static_cast<int32_t>(file.emitters.size()));
    for (const PuffEmitter& e : file.emitters) {
        put32(out, e.x);
        put32(out, e.y);
        put32(out, e.angle);
        put32(out, e.speed);
    }
    // The title takes its full fixed length, whatever follows the closing zero included.
    out.insert(out.end(), file.info.title, file.info.title + kLevelTitleBytes);
    put32(out, file.info.time_limit);
    for (int t = 0; t < 7; ++t) put32(out, file.info.enemies[t]);
    put_counts(out, file.campaign, file.version);
    put_counts(out, file.deathmatch, file.version);
    return out;
}

// Checks the length in stages, since each count decides how much must follow: needed grows to the
// total known so far, and in.pos() is what has been read. On failure *error says why and *into is
// untouched; on success *error is left alone.
bool decode_level(const uint8_t* data, size_t size, LevelFile* into, std::string* error) {
    Reader in(data, size);
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    if (!in.has(12)) return fail(short_file(size, 12));
    LevelFile f;
    f.version = in.get32();
    if (f.version != 1 && f.version != 2)
        return fail("version " + std::to_string(f.version) + ", only 1 and 2 exist");
    f.width = in.get32();
    f.height = in.get32();
    // Checked before the sides are multiplied: at most 1000 x 1000 blocks, so the sizes below
    // can't overflow or ask for absurd memory.
    if (f.width < kMinLevelSide || f.height < kMinLevelSide || f.width > kMaxLevelSide ||
        f.height > kMaxLevelSide)
        return fail("grid of " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                    " blocks, each side must be 3 to 1000");
    const size_t cells = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
    // 52 bytes are the title (20), the time limit (4) and seven enemy counts (28). Two crate
    // tables follow; in version 1 each has 9 + 7 + 1 numbers, so the tail is 52 + 136 = 188 bytes.
    const size_t tail =
        52 + 2 * 4 * static_cast<size_t>(weapon_entries(f.version) + ammo_entries(f.version) + 1);
    // Header, blocks, two start positions and the light count: a 3 x 3 level needs 12 + 108 + 16 +
    // 4 = 140 bytes.
    size_t needed = 12 + 12 * cells + 16 + 4;
    if (!in.has(needed - 12)) return fail(short_file(size, needed));
    f.blocks.resize(cells);
    for (size_t k = 0; k < cells; ++k) {
        Block& b = f.blocks[k];
        b.type = in.get32();
        b.tile = in.get32();
        b.shadow = in.get32();
        // Negative values wrap to huge ones, so one unsigned test per field covers both ends.
        if (static_cast<uint32_t>(b.tile) >= kTileCount ||
            static_cast<uint32_t>(b.shadow) > kShadowTiles) {
            // Blocks are stored row by row, so the remainder is the column and the quotient the
            // row.
            return fail("block (" + std::to_string(k % f.width) + ", " +
                        std::to_string(k / f.width) + ") has tile " + std::to_string(b.tile) +
                        " and shadow " + std::to_string(b.shadow) +
                        ", tiles are 0 to 159 and shadows 0 to 16");
        }
    }
    for (int s = 0; s < 2; ++s) {
        f.start_x[s] = in.get32();
        f.start_y[s] = in.get32();
        const std::string where = "player " + std::to_string(s + 1) + " starts at block (" +
                                  std::to_string(f.start_x[s]) + ", " +
                                  std::to_string(f.start_y[s]) + ")";
        // Must come before the solid test, which uses these coordinates as an index.
        if (f.start_x[s] < 0 || f.start_x[s] >= f.width || f.start_y[s] < 0 ||
            f.start_y[s] >= f.height)
            return fail(where + ", outside the grid");
        if (f.blocks[static_cast<size_t>(f.start_y[s]) * f.width + f.start_x[s]].type != 0)
            return fail(where + ", which is solid");
    }
    const int32_t lights = in.get32();
    // Limited before it enters the size sum, where a negative count would turn into a huge one.
    if (lights < 0 || lights > kMaxLevelLights)
        return fail(std::to_string(lights) + " lights, at most 100 fit");
    // The final 4 is the emitter count. With two lights the 3 x 3 level needs 140 + 24 + 4 = 168
    // bytes, of which 28 must still lie ahead.
    needed += 12 * static_cast<size_t>(lights) + 4;
    if (!in.has(needed - in.pos())) return fail(short_file(size, needed));
    f.lights.resize(static_cast<size_t>(lights));
    for (LevelLight& l : f.lights) {
        l.x = in.get32();
        l.y = in.get32();
        l.size = in.get32();
        if (l.size < 0 || l.size >= kLightSizes)
            return fail("a light of size " + std::to_string(l.size) + ", sizes are 0 to 9");
        if (!near_map(l.x) || !near_map(l.y))
            return fail("a light at (" + std::to_string(l.x) + ", " + std::to_string(l.y) + ")" +
                        kFarOff);
    }
    const int32_t emitters = in.get32();
    if (emitters < 0 || emitters > kMaxPuffEmitters)
        return fail(std::to_string(emitters) + " puff emitters, at most 100 fit");
    // Bytes after the records are no part of the level: the reader stops at its counts.
    needed += 16 * static_cast<size_t>(emitters) + tail;
    // The last length check: it covers the emitters and the whole tail, so the reads below need
    // none.
    if (!in.has(needed - in.pos())) return fail(short_file(size, needed));
    f.emitters.resize(static_cast<size_t>(emitters));
    for (PuffEmitter& e : f.emitters) {
        e.x = in.get32();
        e.y = in.get32();
        e.angle = in.get32();
        e.speed = in.get32();
        // The angle has no limit here because spawn_effect folds it.
        if (!near_map(e.x) || !near_map(e.y) || !near_map(e.speed))
            return fail("a puff emitter at (" + std::to_string(e.x) + ", " + std::to_string(e.y) +
                        ") of speed " + std::to_string(e.speed) + kFarOff);
    }
    in.get_bytes(f.info.title, kLevelTitleBytes);
    // The title is drawn as a C string: never let it run past its 20 bytes.
    f.info.title[kLevelTitleBytes - 1] = 0;
    f.info.time_limit = in.get32();
    for (int t = 0; t < 7; ++t) f.info.enemies[t] = in.get32();
    read_counts(in, f.campaign, f.version);
    read_counts(in, f.deathmatch, f.version);
    *into = std::move(f);
    return true;
}

// On failure the installed level stays as it was, and the reason goes to standard output and
// last_level_error.
bool load_level(const char* path) {
    std::vector<uint8_t> data;
    const FileRead read = dos_read_file(path, kMaxLevelFileBytes, &data);
    // Only a missing file is told apart; after any other result the decoder judges whatever bytes
    // arrived.
    if (read == FileRead::kMissing) {
        load_state.error = "Level file missing ! ";
        std::fputs("Level file missing ! \n", stdout);
        std::fflush(stdout);
        return false;
    }
    // A longer file holds the largest level possible in its first bytes; the rest is never read.
    LevelFile f;
    std::string why;
    if (!decode_level(data.data(), data.size(), &f, &why)) {
        load_state.error = std::string("Level file ") + path + " is damaged: " + why;
        std::fprintf(stdout, "%s\n", load_state.error.c_str());
        std::fflush(stdout);
        return false;
    }
    use_level(std::move(f));
    load_state.error.clear();
    return true;
}

// Takes over the file's blocks, so the caller must not use f afterwards. Does no checks of its own
// and relies on at most 100 lights and emitters, as decode_level guarantees.
void use_level(LevelFile&& f) {
    LevelMap& m = level;
    m.level_version = f.version;
    m.map_width = f.width;
    m.map_height = f.height;
    m.blocks = std::move(f.blocks);
    for (int s = 0; s < 2; ++s) {
        m.start_x[s] = f.start_x[s];
        m.start_y[s] = f.start_y[s];
    }
    m.light_count = static_cast<int32_t>(f.lights.size());
    // Slots past the count are blanked, so nothing of the previous level remains in them.
    for (int k = 0; k < kMaxLevelLights; ++k)
        m.level_lights[k] = k < m.light_count ? f.lights[k] : LevelLight{};
    m.emitter_count = static_cast<int32_t>(f.emitters.size());
    for (int k = 0; k < kMaxPuffEmitters; ++k)
        m.puff_emitters[k] = k < m.emitter_count ? f.emitters[k] : PuffEmitter{};
    m.level_info = f.info;
    m.campaign_items = f.campaign;
    m.deathmatch_items = f.deathmatch;
}

// The pointer goes stale when the next load_level changes the message.
const char* last_level_error() { return load_state.error.c_str(); }

// Fills the roster type by type until it is full: counts of 60 and 70 give 60 of the first, 40 of
// the second and none of later types. place_enemies has to follow, as positions are still 0.
void reset_enemies() {
    enemy_count = 0;
    for (int t = 0; t < kEnemyTypes; ++t) {
        for (int n = 0; n < level.level_info.enemies[t] && enemy_count < kMaxEnemies; ++n) {
            Enemy& e = enemies[enemy_count++];
            e = Enemy{};
            e.type = t;
            e.health = static_cast<float>(enemy_types[t].health);
        }
    }
    for (int k = enemy_count; k < kMaxEnemies; ++k) enemies[k] = Enemy{};
}

// Open means not solid and at least 30 pixels from each start. With 20-pixel blocks that closes
// the start and its eight neighbours (a diagonal gives 800, below 900), while two blocks away is
// open (1600).
bool enemy_cell_open(int i, int j, int starts) {
    if (block_solid(i, j)) return false;
    for (int s = 0; s < starts; ++s) {
        const long long dx = 20LL * i - 20LL * level.start_x[s];
        const long long dy = 20LL * j - 20LL * level.start_y[s];
        if (dx * dx + dy * dy < 30 * 30) return false;
    }
    return true;
}

int open_enemy_cells(int starts) {
    int open = 0;
    // Leaves out the outer ring, just as the draws in place_enemies do; the two ranges must match
    // or the count would be wrong.
    for (int j = 1; j < level.map_height - 1; ++j)
        for (int i = 1; i < level.map_width - 1; ++i) open += enemy_cell_open(i, j, starts);
    return open;
}

void place_enemies() {
    const int w = level.map_width;
    const int h = level.map_height;
    // With sides of at least 3, the w - 2 and h - 2 below are never zero as divisors.
    if (w < kMinLevelSide || h < kMinLevelSide) {
        enemy_count = 0;
        return;
    }
    int cell_x[kMaxEnemies];
    int cell_y[kMaxEnemies];
    const int starts = game_state.player_count >= 2 ? 2 : 1;
    // Each placed enemy takes one open cell; when none is left the draws could never succeed, so
    // they are not made (for a level with room the draws are the same).
    const int open_cells = open_enemy_cells(starts);
    int k = 0;
    // Each round either places enemy k or shortens the roster, so the loop ends.
    while (k < enemy_count) {
        bool placed = false;
        // k enemies already hold k open cells: with 5 open cells the sixth enemy gets no draw.
        for (int draw = 0; draw < kMaxPlacementDraws && !placed && k < open_cells; ++draw) {
            // Gives 1 to w - 2, inside the outer ring.
            const int i = qz_rand() % (w - 2) + 1;
            const int j = qz_rand() % (h - 2) + 1;
            if (!enemy_cell_open(i, j, starts)) continue;
            bool taken = false;
            for (int o = 0; o < k && !taken; ++o) taken = cell_x[o] == i && cell_y[o] == j;
            if (taken) continue;
            cell_x[k] = i;
            cell_y[k] = j;
            placed = true;
        }
        if (placed) {
            ++k;
            continue;
        }
        // No room: this enemy is left out of the level, so the kill count can still reach it.
        for (int o = k; o + 1 < enemy_count; ++o) enemies[o] = enemies[o + 1];
        // The shift brings the next enemy into slot k, which is then tried again; the freed last
        // slot is blanked.
        enemies[--enemy_count] = Enemy{};
    }
    // Positions wait until the roster is final, since leaving an enemy out shifts the later ones
    // to other slots while the cells stay by slot.
    for (int n = 0; n < enemy_count; ++n) {
        // Centres a 30-pixel figure on its 20-pixel block: block 4 spans 80 to 100, the figure 75
        // to 105.
        enemies[n].x = static_cast<float>(20 * cell_x[n] - 5);
        enemies[n].y = static_cast<float>(20 * cell_y[n] - 5);
        enemies[n].angle = qz_rand() % 360;
    }
}

bool spot_blocked(int x, int y, int size) {
    // Four corners are enough while size is below the block side, since no block then fits between
    // them.
    if (pixel_solid(x, y) || pixel_solid(x, y + size) || pixel_solid(x + size, y) ||
        pixel_solid(x + size, y + size))
        return true;
    const int count = game_state.player_count >= 2 ? 2 : 1;
    for (int p = 0; p < count; ++p) {
        const long long dx = x - static_cast<long long>(players[p].x);
        const long long dy = y - static_cast<long long>(players[p].y);
        // Measured between top-left corners: nearer than 50 pixels to a player is blocked.
        if (dx * dx + dy * dy < 50 * 50) return true;
    }
    return false;
}

namespace {

// Whether spot_blocked is false anywhere in the level, found without drawing: the corners of a
// spot whose top-left lies in block (bx, by) fall in that block or the next one across and down,
// so each floor block offers up to four rectangles of top-left corners, and only those near a
// player need a look at every pixel.
bool any_free_spot(int size) {
    const int count = game_state.player_count >= 2 ? 2 : 1;
    // Expects the walls to be checked already. A rectangle out of reach of every player is free as
    // a whole; one that may touch a player's 50-pixel circle is searched pixel by pixel.
    auto clear_of_players = [&](int x0, int x1, int y0, int y1) {
        bool near = false;
        for (int p = 0; p < count; ++p) {
            const long long px = static_cast<long long>(players[p].x);
            const long long py = static_cast<long long>(players[p].y);
            near = near || (x1 > px - 50 && x0 < px + 50 && y1 > py - 50 && y0 < py + 50);
        }
        if (!near) return true;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!spot_blocked(x, y, size)) return true;
        return false;
    };
    const int same_block = kBlockSize - 1 - size;  // top-left offsets whose far corner stays inside
    for (int by = 0; by < level.map_height; ++by)
        for (int bx = 0; bx < level.map_width; ++bx) {
            if (block_solid(bx, by)) continue;
            // Splits the block by whether the far corner spills over. For size 14 in block 3, x
            // runs from 60 to 65 when it stays inside and from 66 to 79 when it reaches the next
            // block.
            for (int down = 0; down < 2; ++down)
                for (int across = 0; across < 2; ++across) {
                    if (block_solid(bx + across, by) || block_solid(bx, by + down) ||
                        block_solid(bx + across, by + down))
                        continue;
                    const int x0 = kBlockSize * bx + (across ? same_block + 1 : 0);
                    const int y0 = kBlockSize * by + (down ? same_block + 1 : 0);
                    const int x1 =
                        across ? kBlockSize * bx + kBlockSize - 1 : kBlockSize * bx + same_block;
                    const int y1 =
                        down ? kBlockSize * by + kBlockSize - 1 : kBlockSize * by + same_block;
                    if (x0 <= x1 && y0 <= y1 && clear_of_players(x0, x1, y0, y1)) return true;
                }
        }
    return false;
}

}  // namespace

void place_items(const ItemCounts& counts) {
    const int version = level.level_version;
    const int span_x = 20 * level.map_width;
    const int span_y = 20 * level.map_height;
    int slot = 0;
    // Looked for once: players and walls stay put while the crates are scattered.
    int free_spot = -1;
    // free_spot is -1 until the first question, then 0 or 1, so the scan of the whole map is paid
    // for at most once, and only if a crate needs it.
    auto free_spot_exists = [&] {
        if (free_spot < 0) free_spot = any_free_spot(kItemSize) ? 1 : 0;
        return free_spot == 1;
    };
    auto produce = [&](int kind, int weapon_index, int ammo_slot) {
        // The slot is used up even if the crate finds no place; it then stays inactive in the
        // list.
        const int i = slot++;
        if (i >= kMaxItems) return;
        Item& it = items[i];
        it = Item{};
        it.kind = kind;
        it.weaponIndex = weapon_index;
        it.ammoSlot = ammo_slot;
        // An empty map has no spot, and the draws below would divide by zero.
        if (span_x <= 0 || span_y <= 0) return;
        int x = 0;
        int y = 0;
        int draws = 0;
        // With no free spot at all the draws could never end well: leave the crate out at once.
        if (spot_blocked(x, y, kItemSize) && !free_spot_exists()) return;
        // The first try is the map's corner (0, 0), without a draw; random spots follow only if
        // that is blocked.
        while (spot_blocked(x, y, kItemSize)) {
            // A crowded level leaves this crate out rather than search for ever.
            if (++draws > kMaxPlacementDraws) return;
            x = qz_rand() % span_x;
            y = qz_rand() % span_y;
        }
        it.x = x;
        it.y = y;
        it.active = 1;
    };
    // Weapons go first, then ammunition, then energy, so when the list fills up the later kinds
    // lose out. A negative count places nothing.
    for (int j = 0; j < weapon_entries(version); ++j)
        for (int n = 0; n < counts.weapons[j] && slot < kMaxItems; ++n) produce(kItemWeapon, j, 0);
    for (int j = 0; j < ammo_entries(version); ++j)
        for (int n = 0; n < counts.ammo[j] && slot < kMaxItems; ++n) produce(kItemAmmo, 0, j);
    for (int n = 0; n < counts.energy && slot < kMaxItems; ++n) produce(kItemEnergy, 0, 0);
}

// Clears what an earlier level left behind. place_items must come after clear_items, which would
// wipe the new crates, and place_enemies after reset_enemies, which sets the roster it spreads
// out.
void populate_level(bool with_enemies, const ItemCounts& crates) {
    if (with_enemies) {
        reset_enemies();
        place_enemies();
    } else {
        clear_enemies();
    }
    clear_body_parts();
    clear_effects();
    clear_bullets();
    clear_items();
    place_items(crates);
}

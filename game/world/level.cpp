/*
 * Turns level files into the level in play and level records back into bytes. load_level reads the
 * file, decode_level unpacks it into a local LevelFile while checking sizes and ranges, and
 * use_level moves the result into the shared level, which a failed load therefore leaves alone.
 * check_level_starts runs after a load, because it reads that shared level and the path kept in
 * load_state. encode_level writes the fields in the order the readers take them, so both sides
 * must change together.
 */
#include "game/world/level.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

LevelMap level;

namespace {

struct LevelLoadState {
    std::string path;  // of the level in play
    std::string error;
};
LevelLoadState load_state;

constexpr int kTileCount = 160;
constexpr int kShadowTiles = 16;
constexpr int kLightSizes = 10;

void put32(std::vector<uint8_t>& out, int32_t v) {
    // Shifting an unsigned copy fixes the byte order whatever the machine uses: 300 becomes the
    // bytes 44, 1, 0, 0.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Version 1 writes 9 + 7 + 1 = 17 numbers and version 2 writes 10 + 8 + 1 = 19. decode_level works
// out its tail size from the same kind functions.
void put_counts(std::vector<uint8_t>& out, const ItemCounts& c, int version) {
    for (int j = 0; j < weapon_crate_kinds(version); ++j) put32(out, c.weapons[j]);
    for (int j = 0; j < ammo_crate_kinds(version); ++j) put32(out, c.ammo[j]);
    put32(out, c.energy);
}

// A cursor over bytes it does not own. The get functions do not test the end themselves, so a
// caller must first ask has() for the whole group it is about to read.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Subtracting cannot wrap while pos_ stays within size_, whereas adding a huge byte count to
    // pos_ could.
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
constexpr const char* kFarOff = ", coordinates and speeds lie within 400000";
bool near_map(int32_t value) { return value >= -kMaxPixelReach && value <= kMaxPixelReach; }

void read_counts(Reader& in, ItemCounts& c, int version) {
    // Clearing first leaves the tenth weapon and the eighth ammunition entry at zero for a version
    // 1 file, which does not hold them.
    c = ItemCounts{};
    for (int j = 0; j < weapon_crate_kinds(version); ++j) c.weapons[j] = in.get32();
    for (int j = 0; j < ammo_crate_kinds(version); ++j) c.ammo[j] = in.get32();
    c.energy = in.get32();
}

}  // namespace

void reset_level() { level = LevelMap{}; }

std::vector<uint8_t> encode_level(const LevelFile& file) {
    std::vector<uint8_t> out;
    put32(out, file.version);
    put32(out, file.width);
    put32(out, file.height);
    // No block count is written, so the list must hold exactly width * height entries; with more
    // or fewer, a reader would take the following fields from the wrong place.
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
    out.insert(out.end(), file.info.title, file.info.title + kLevelTitleBytes);
    put32(out, file.info.time_limit);
    for (int t = 0; t < 7; ++t) put32(out, file.info.enemies[t]);
    put_counts(out, file.campaign, file.version);
    put_counts(out, file.deathmatch, file.version);
    return out;
}

namespace {

// Each reader below checks what it read and returns a one-line reason on failure, "" otherwise.

std::string read_blocks(Reader& in, LevelFile& f) {
    const size_t cells = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
    f.blocks.resize(cells);
    for (size_t k = 0; k < cells; ++k) {
        Block& b = f.blocks[k];
        // The type needs no range check because any value other than 0 counts as solid.
        b.type = in.get32();
        b.tile = in.get32();
        b.shadow = in.get32();
        // Negative values wrap to huge ones, so one unsigned test per field covers both ends.
        if (static_cast<uint32_t>(b.tile) >= kTileCount ||
            static_cast<uint32_t>(b.shadow) > kShadowTiles) {
            // The cell index is turned back into column and row for the message: in a grid 100
            // wide, cell 205 is block (5, 2).
            return "block (" + std::to_string(k % f.width) + ", " + std::to_string(k / f.width) +
                   ") has tile " + std::to_string(b.tile) + " and shadow " +
                   std::to_string(b.shadow) + ", tiles are 0 to 159 and shadows 0 to 16";
        }
    }
    return "";
}

std::string read_lights(Reader& in, LevelFile& f) {
    // decode_level has already sized the list from the file's count and checked that the bytes are
    // there, so this loop reads exactly that many records.
    for (LevelLight& l : f.lights) {
        l.x = in.get32();
        l.y = in.get32();
        l.size = in.get32();
        if (l.size < 0 || l.size >= kLightSizes)
            return "a light of size " + std::to_string(l.size) + ", sizes are 0 to 9";
        if (!near_map(l.x) || !near_map(l.y))
            return "a light at (" + std::to_string(l.x) + ", " + std::to_string(l.y) + ")" +
                   kFarOff;
    }
    return "";
}

std::string read_emitters(Reader& in, LevelFile& f) {
    for (PuffEmitter& e : f.emitters) {
        e.x = in.get32();
        e.y = in.get32();
        e.angle = in.get32();
        e.speed = in.get32();
        if (!near_map(e.x) || !near_map(e.y) || !near_map(e.speed))
            return "a puff emitter at (" + std::to_string(e.x) + ", " + std::to_string(e.y) +
                   ") of speed " + std::to_string(e.speed) + kFarOff;
    }
    return "";
}

// Nothing here can fail: decode_level includes the tail in its last size check, and f.version must
// already be set because it decides how many counts are read.
void read_tail(Reader& in, LevelFile& f) {
    in.get_bytes(f.info.title, kLevelTitleBytes);
    // The title is drawn as a C string: never let it run past its 20 bytes.
    f.info.title[kLevelTitleBytes - 1] = 0;
    f.info.time_limit = in.get32();
    for (int t = 0; t < 7; ++t) f.info.enemies[t] = in.get32();
    read_counts(in, f.campaign, f.version);
    read_counts(in, f.deathmatch, f.version);
}

}  // namespace

bool decode_level(const uint8_t* data, size_t size, LevelFile* into, std::string* error) {
    Reader in(data, size);
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // The first 12 bytes are version, width and height; the size of everything later depends on
    // them.
    if (!in.has(12)) return fail(short_file(size, 12));
    LevelFile f;
    f.version = in.get32();
    if (f.version != 1 && f.version != 2)
        return fail("version " + std::to_string(f.version) + ", only 1 and 2 exist");
    f.width = in.get32();
    f.height = in.get32();
    if (f.width < kMinLevelSide || f.height < kMinLevelSide || f.width > kMaxLevelSide ||
        f.height > kMaxLevelSide)
        return fail("grid of " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                    " blocks, each side must be 3 to 1000");
    const size_t cells = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
    // The fixed 52 bytes are the title (20), the time limit (4) and seven enemy counts (28). Two
    // count tables follow, which makes 188 bytes for version 1 and 204 for version 2.
    const size_t tail = 52 + 2 * 4 *
                                 static_cast<size_t>(weapon_crate_kinds(f.version) +
                                                     ammo_crate_kinds(f.version) + 1);
    // The running total of bytes from the start of the file, extended as each count becomes known:
    // header, blocks, both starts and the light count. A 3 x 3 grid needs 12 + 108 + 16 + 4 = 140.
    size_t needed = 12 + 12 * cells + 16 + 4;
    if (!in.has(needed - 12)) return fail(short_file(size, needed));
    std::string why = read_blocks(in, f);
    if (!why.empty()) return fail(why);
    // Only the starts of the players in play need to be usable: check_level_starts, at play.
    for (int s = 0; s < 2; ++s) {
        f.start_x[s] = in.get32();
        f.start_y[s] = in.get32();
    }
    const int32_t lights = in.get32();
    if (lights < 0 || lights > kMaxLevelLights)
        return fail(std::to_string(lights) + " lights, at most 100 fit");
    // The extra 4 cover the emitter count behind the lights. With a 3 x 3 grid and 2 lights the
    // total is 168, and 140 bytes are already read, so 28 must remain.
    needed += 12 * static_cast<size_t>(lights) + 4;
    if (!in.has(needed - in.pos())) return fail(short_file(size, needed));
    f.lights.resize(static_cast<size_t>(lights));
    if (!(why = read_lights(in, f)).empty()) return fail(why);
    const int32_t emitters = in.get32();
    if (emitters < 0 || emitters > kMaxPuffEmitters)
        return fail(std::to_string(emitters) + " puff emitters, at most 100 fit");
    // Bytes after the records are no part of the level: the reader stops at its counts.
    needed += 16 * static_cast<size_t>(emitters) + tail;
    if (!in.has(needed - in.pos())) return fail(short_file(size, needed));
    // The list grows only after the count and the remaining bytes are checked, so a damaged count
    // cannot cause a large allocation.
    f.emitters.resize(static_cast<size_t>(emitters));
    if (!(why = read_emitters(in, f)).empty()) return fail(why);
    read_tail(in, f);
    *into = std::move(f);
    return true;
}

bool load_level(const char* path) {
    std::vector<uint8_t> data;
    const FileRead read = dos_read_file(path, kMaxLevelFileBytes, &data);
    if (read == FileRead::kMissing) {
        load_state.error = "Level file missing ! ";
        std::fputs("Level file missing ! \n", stdout);
        std::fflush(stdout);
        return false;
    }
    // A longer file holds the largest level possible in its first bytes; the rest is never read.
    LevelFile f;
    std::string why;
    // An empty file also ends up here and is reported as damaged, since it lacks the first 12
    // bytes.
    if (!decode_level(data.data(), data.size(), &f, &why)) {
        load_state.error = std::string("Level file ") + path + " is damaged: " + why;
        std::fprintf(stdout, "%s\n", load_state.error.c_str());
        std::fflush(stdout);
        return false;
    }
    use_level(std::move(f));
    // Kept so that check_level_starts can name the file later, when the path argument is gone.
    load_state.path = path;
    load_state.error.clear();
    return true;
}

bool check_level_starts(int players) {
    const LevelMap& m = level;
    // A player count above 2 is treated as 2, as the level holds two starts; with 0 nothing is
    // checked and the result is true.
    for (int s = 0; s < players && s < 2; ++s) {
        const std::string where = "player " + std::to_string(s + 1) + " starts at block (" +
                                  std::to_string(m.start_x[s]) + ", " +
                                  std::to_string(m.start_y[s]) + ")";
        std::string why;
        // The grid test comes first because block_solid also returns true outside the grid, which
        // would report such a start as solid.
        if (m.start_x[s] < 0 || m.start_x[s] >= m.map_width || m.start_y[s] < 0 ||
            m.start_y[s] >= m.map_height)
            why = where + ", outside the grid";
        else if (block_solid(m.start_x[s], m.start_y[s]))
            why = where + ", which is solid";
        if (why.empty()) continue;
        load_state.error = "Level file " + load_state.path + " is damaged: " + why;
        std::fprintf(stdout, "%s\n", load_state.error.c_str());
        std::fflush(stdout);
        return false;
    }
    return true;
}

// Checks nothing itself. The blocks must match width * height, because block_solid indexes by
// them, and each list must hold at most 100 entries, because the counts come from the lists while
// the arrays are fixed.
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
    // Entries past the count are reset, so no light of the previous level stays behind.
    for (int k = 0; k < kMaxLevelLights; ++k)
        m.level_lights[k] = k < m.light_count ? f.lights[k] : LevelLight{};
    m.emitter_count = static_cast<int32_t>(f.emitters.size());
    for (int k = 0; k < kMaxPuffEmitters; ++k)
        m.puff_emitters[k] = k < m.emitter_count ? f.emitters[k] : PuffEmitter{};
    m.level_info = f.info;
    m.campaign_items = f.campaign;
    m.deathmatch_items = f.deathmatch;
}

// The pointer refers to the stored string and may go stale once a later load or start check
// changes it.
const char* last_level_error() { return load_state.error.c_str(); }

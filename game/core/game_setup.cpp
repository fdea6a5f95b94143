/*
 * Gathers the settings that decide how a game plays out into one record, puts such a record into
 * force, and converts it to and from a fixed-length byte form. Capturing and applying cover the
 * same fields, so a record captured beforehand can restore the settings. Encoding and decoding
 * must list the fields in the same order, because the bytes hold nothing but a format number and
 * the values. Decoding checks length, format and ranges before handing anything over.
 */
#include "game/core/game_setup.h"

#include <cstring>

#include "game/core/byte_stream.h"
#include "game/core/command_line.h"
#include "game/core/random.h"

namespace {

// Copies at most N - 1 characters, so the result is terminated even if src fills its field. The
// bytes after the text are zeroed because encode_game_setup writes the whole field: equal texts
// then give equal bytes.
template <size_t N>
void copy_text(char (&dest)[N], const char* src) {
    std::memset(dest, 0, N);
    std::memcpy(dest, src, strnlen(src, N - 1));
}

}  // namespace

GameSetup current_game_setup(uint32_t seed) {
    GameSetup s;
    s.seed = seed;
    s.frame_rate = command_line.frame_rate;
    s.start_level = command_line.start_level;
    s.dm_moving = options.dm_moving;
    s.dm_enemies = options.dm_enemies;
    s.dm_list = options.dm_list;
    copy_text(s.dm_level, options.dm_level);
    copy_text(s.name1, options.name1);
    copy_text(s.name2, options.name2);
    return s;
}

void apply_game_setup(const GameSetup& s) {
    command_line.frame_rate = s.frame_rate;
    command_line.start_level = s.start_level;
    options.dm_moving = s.dm_moving;
    options.dm_enemies = s.dm_enemies;
    options.dm_list = s.dm_list;
    copy_text(options.dm_level, s.dm_level);
    copy_text(options.name1, s.name1);
    copy_text(options.name2, s.name2);
    // Seeding restarts the random sequence, so numbers drawn between this call and the start of
    // play would shift the game's own.
    qz_srand(s.seed);
}

std::vector<uint8_t> encode_game_setup(const GameSetup& s) {
    ByteWriter w;
    w.u8(kGameSetupFormat);
    w.u32(s.seed);
    w.i32(s.frame_rate);
    w.i32(s.start_level);
    w.i32(s.dm_moving);
    w.i32(s.dm_enemies);
    w.i32(s.dm_list);
    w.raw(s.dm_level, kDmLevelBytes);
    w.raw(s.name1, kNameBytes);
    w.raw(s.name2, kNameBytes);
    return w.bytes;
}

bool decode_game_setup(const uint8_t* data, size_t size, GameSetup* into, std::string* error) {
    // The length must match exactly: 1 + 24 + 13 + 20 = 58 bytes. None of the reads below can then
    // run short, which is why r.ok is not consulted. A field added to the record must be added to
    // kGameSetupBytes too.
    if (size != kGameSetupBytes) {
        *error = "game setup of " + std::to_string(size) + " bytes, not " +
                 std::to_string(kGameSetupBytes);
        return false;
    }
    ByteReader r(data, size);
    const int format = r.u8();
    if (format != kGameSetupFormat) {
        *error = "game setup of format " + std::to_string(format) + ", not " +
                 std::to_string(kGameSetupFormat);
        return false;
    }
    // Filled aside and copied out last, so a refused record leaves *into as it was.
    GameSetup s;
    s.seed = r.u32();
    s.frame_rate = r.i32();
    s.start_level = r.i32();
    s.dm_moving = r.i32();
    s.dm_enemies = r.i32();
    s.dm_list = r.i32();
    r.raw(s.dm_level, kDmLevelBytes);
    r.raw(s.name1, kNameBytes);
    r.raw(s.name2, kNameBytes);
    // The texts always end inside their fields, whatever was sent.
    s.dm_level[kDmLevelBytes - 1] = s.name1[kNameBytes - 1] = s.name2[kNameBytes - 1] = 0;
    if (s.frame_rate < 30 || s.frame_rate > 500) {
        *error = "frame rate " + std::to_string(s.frame_rate) + " outside 30..500";
        return false;
    }
    if (s.start_level < 0 || s.start_level > 1023 || s.dm_list < 0 || s.dm_list > 255) {
        *error = "start level or deathmatch list out of range";
        return false;
    }
    *into = s;
    return true;
}

/*
 * Keeps a played game as its setup plus, for each level, the starting state and the input bytes of
 * its frames, and converts that to and from a byte format. After start_recording, a level goes
 * through record_level_start, record_frame for each frame and record_level_end, all working on one
 * shared recorder. The file is rewritten whole at each level end. Reading goes through
 * decode_recording, which hands over a result only if every byte was accounted for.
 */
#include "game/world/recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/core/byte_stream.h"
#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/world/sim_state.h"
#include "platform/dos_files.h"

namespace {

constexpr char kMagic[8] = {'Q', 'Z', 'R', 'E', 'C', 'O', 'R', 'D'};
constexpr int kFormat = 1;
// A recording longer than a day of play at the highest frame rate is no recording of ours.
constexpr uint32_t kMaxFrames = 500u * 60 * 60 * 24;
constexpr size_t kMaxFileBytes = 256u << 20;

// The order of writes is the format: decode_level reads the same fields in the same order, so both
// must change together, along with kFormat.
void encode_level(ByteWriter& w, const RecordedLevel& l) {
    w.text(l.path);
    w.u64(l.level_hash);
    for (int32_t v :
         {l.two_players, l.deathmatch, l.player_count, l.episode, l.level_count, l.level_index})
        w.i32(v);
    w.u64(l.random_state);
    for (const Player& p : l.players) encode_player(w, p);
    w.u32(static_cast<uint32_t>(l.frames.size()));
    for (const auto& f : l.frames) w.raw(f.data(), f.size());
    w.u8(l.quit ? 1 : 0);
    w.u64(l.end_hash);
}

bool decode_level(ByteReader& r, RecordedLevel* l, std::string* error) {
    l->path = r.text();
    l->level_hash = r.u64();
    for (int32_t* v : {&l->two_players, &l->deathmatch, &l->player_count, &l->episode,
                       &l->level_count, &l->level_index})
        *v = r.i32();
    l->random_state = r.u64();
    for (Player& p : l->players)
        if (!decode_player(r, &p)) {
            *error = "a level start's players are cut short or damaged";
            return false;
        }
    const uint32_t frames = r.u32();
    // Checked before the resize, so a damaged count cannot ask for more frames than the file
    // holds: with 101 bytes left, at most 50 two-byte frames pass. Dividing what is left avoids
    // the 32-bit wrap that doubling a large count could give.
    if (!r.ok || frames > kMaxFrames || frames > r.left() / kInputPlayers) {
        *error = "a level's frames run past the end of the file";
        return false;
    }
    l->frames.resize(frames);
    for (auto& f : l->frames) r.raw(f.data(), f.size());
    const uint8_t quit = r.u8();
    l->quit = quit != 0;
    l->end_hash = r.u64();
    if (!r.ok) *error = "the file ends inside a level";
    // Values that read completely may still be impossible: encode_level writes quit only as 0 or
    // 1, and a level needs one or two players and a path.
    if (r.ok &&
        (quit > 1 || l->player_count < 1 || l->player_count > kPlayerCount || l->path.empty())) {
        *error = "a level's header is damaged";
        return false;
    }
    return r.ok;
}

}  // namespace

std::vector<uint8_t> encode_recording(const Recording& rec) {
    ByteWriter w;
    w.raw(kMagic, sizeof kMagic);
    w.u16(kFormat);
    w.i32(rec.simulation_version);
    w.u64(rec.tables_hash);
    const std::vector<uint8_t> setup = encode_game_setup(rec.setup);
    // The length goes first so that the reader can give decode_game_setup exactly its own bytes.
    w.u32(static_cast<uint32_t>(setup.size()));
    w.raw(setup.data(), setup.size());
    w.u32(static_cast<uint32_t>(rec.levels.size()));
    for (const RecordedLevel& l : rec.levels) encode_level(w, l);
    // A member is not moved implicitly on return; without std::move the whole buffer would be
    // copied.
    return std::move(w.bytes);
}

bool decode_recording(const uint8_t* data, size_t size, Recording* into, std::string* error) {
    ByteReader r(data, size);
    char magic[sizeof kMagic] = {};
    if (!r.raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        *error = "not a recorded game";
        return false;
    }
    const int format = r.u16();
    if (format != kFormat) {
        *error = "a recording of format " + std::to_string(format) + ", this game reads " +
                 std::to_string(kFormat);
        return false;
    }
    // Decoding fills a local, so a failure at any point leaves *into as it was.
    Recording rec;
    rec.simulation_version = r.i32();
    rec.tables_hash = r.u64();
    const uint32_t setup_size = r.u32();
    if (!r.ok || setup_size > r.left()) {
        *error = "the file ends inside its header";
        return false;
    }
    if (!decode_game_setup(data + r.pos, setup_size, &rec.setup, error)) return false;
    // The setup was decoded straight from data, not through r, so the reader has to be moved past
    // it by hand.
    r.pos += setup_size;
    const uint32_t levels = r.u32();
    if (!r.ok || levels > r.left()) {
        *error = "the file ends inside its header";
        return false;
    }
    rec.levels.resize(levels);
    for (RecordedLevel& l : rec.levels)
        if (!decode_level(r, &l, error)) return false;
    if (r.left() != 0) {
        *error = "bytes after the last level";
        return false;
    }
    *into = std::move(rec);
    return true;
}

bool read_recording(const std::string& file, Recording* into, std::string* error) {
    std::vector<uint8_t> bytes;
    const FileRead got = read_file_whole(file, kMaxFileBytes, &bytes);
    // An errno of zero is replaced by ENOENT, so the message still names an error.
    if (got == FileRead::kMissing) {
        *error = std::string("cannot read it: ") + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    if (got == FileRead::kTooLarge) {
        *error = "too large for a recorded game";
        return false;
    }
    return decode_recording(bytes.data(), bytes.size(), into, error);
}

namespace {

// While level_open is true, the last entry of recording.levels is the level being recorded;
// record_frame and record_level_end rely on that when they call back(). The frames count runs over
// all levels, and last_hash stays 0 until a level has ended.
struct Recorder {
    bool active = false;
    bool level_open = false;
    std::string file;
    Recording recording;
    long frames = 0;
    uint64_t last_hash = 0;
};
Recorder recorder;

}  // namespace

void start_recording(const std::string& file, const GameSetup& setup) {
    // A fresh Recorder drops the levels, counts and hash of an earlier recording.
    recorder = Recorder{};
    recorder.active = true;
    recorder.file = file;
    recorder.recording.simulation_version = kSimulationVersion;
    recorder.recording.tables_hash = simulation_tables_hash();
    recorder.recording.setup = setup;
}

bool recording_active() { return recorder.active; }

void record_level_start(const std::string& level_path) {
    if (!recorder.active) return;
    RecordedLevel l;
    l.path = level_path;
    l.level_hash = level_hash();
    const GameState& g = game_state;
    l.two_players = g.two_players;
    l.deathmatch = g.deathmatch;
    l.player_count = g.player_count;
    l.episode = g.episode;
    l.level_count = g.level_count;
    l.level_index = g.level_index;
    // The generator's state is taken as it stands at this call, so numbers drawn between here and
    // the first recorded frame are not reflected in it.
    l.random_state = qz_random_state();
    for (int i = 0; i < kPlayerCount; ++i) l.players[i] = players[i];
    recorder.recording.levels.push_back(std::move(l));
    recorder.level_open = true;
}

void record_frame(const FrameInputs& inputs) {
    if (!recorder.active || !recorder.level_open) return;
    recorder.recording.levels.back().frames.push_back({inputs.bits[0], inputs.bits[1]});
    recorder.frames += 1;
}

namespace {

bool write_recording_file() {
    // All levels so far are encoded again each time, so a successful write leaves a complete,
    // readable file even if play goes on.
    const std::vector<uint8_t> bytes = encode_recording(recorder.recording);
    if (write_file_whole(recorder.file, bytes.data(), bytes.size())) return true;
    std::printf("record: cannot write %s: %s\n", recorder.file.c_str(), std::strerror(errno));
    std::fflush(stdout);
    return false;
}

}  // namespace

// Returns true when there is no open level to end, so false means that the write failed.
bool record_level_end(bool quit) {
    if (!recorder.active || !recorder.level_open) return true;
    RecordedLevel& l = recorder.recording.levels.back();
    l.quit = quit;
    l.end_hash = recorder.last_hash = world_state_hash();
    recorder.level_open = false;
    return write_recording_file();
}

bool finish_recording() {
    if (!recorder.active) return true;
    if (recorder.level_open) return record_level_end(false);
    // With no level open the file is still written, even if none was ever started: it then holds
    // the header and a level count of 0.
    return write_recording_file();
}

std::string recording_summary() {
    char line[96];
    // The longest line fits: 15 + 20 + 9 + 20 + 8 + 16 = 88 characters with 64-bit counts, below
    // the 96 of the buffer.
    std::snprintf(line, sizeof line, "record: levels %zu, frames %ld, state %016llx",
                  recorder.recording.levels.size(), recorder.frames,
                  static_cast<unsigned long long>(recorder.last_hash));
    return line;
}

// Discards everything held in memory without writing it, so finish_recording has to come first if
// the recording is to be kept.
void stop_recording() { recorder = Recorder{}; }

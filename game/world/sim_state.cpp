/*
 * Copies the live simulation globals into a SimState and back, and turns such a value into a hash
 * or into bytes. visit_state walks the fields in one fixed order, and the visitor passed in
 * decides what happens to them: Hasher mixes them, Writer appends them, Reader fills them in.
 * Because hash, encoder and decoder share that walk, they cannot disagree about which fields
 * count. The second half hashes what stays outside SimState, the tables and the level map, with
 * the same Hasher.
 */
#include "game/world/sim_state.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "game/core/assets.h"
#include "game/core/byte_stream.h"
#include "game/core/random.h"
#include "game/world/level.h"
#include "game/world/state_fields.h"
#include "game/world/weapons.h"

namespace {

// Compares addresses with the live players array, so it also works for a saved SimState: its
// copied pointers still point at the live records, not at the copies beside them.
int player_index(const Player* p) {
    if (p == nullptr) return -1;
    for (int i = 0; i < kPlayerCount; ++i)
        if (p == &players[i]) return i;
    return -2;  // nothing the simulation makes: hashed and sent as such, refused when read
}

// Integers are sign-extended, so -1 gives the same 64 bits from an int8_t as from an int32_t.
// Floats go by their bit pattern, so 0.0 and -0.0 hash differently although they compare equal.
template <typename T>
uint64_t bits_of(T v) {
    if constexpr (std::is_same_v<T, float>) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    } else {
        return static_cast<uint64_t>(static_cast<int64_t>(v));
    }
}

// FNV-1a, one value at a time.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    // Takes the whole 64-bit value in one step, not byte by byte. The multiplication after each
    // xor makes the order of the values count.
    void mix(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
    template <typename T>
    void value(const T& v) {
        mix(bits_of(v));
    }
    void player(Player* const& p) { mix(bits_of(player_index(p))); }
};

// The field's type picks the width: floats take 4 bytes, one-byte fields 1, eight-byte fields 8,
// and anything else goes out as a 32-bit integer. Reader must make the same choices in the same
// order, or the fields after a mismatch are read from the wrong place.
struct Writer {
    ByteWriter& out;
    template <typename T>
    void value(const T& v) {
        if constexpr (std::is_same_v<T, float>)
            out.f32(v);
        else if constexpr (sizeof(T) == 1)
            out.u8(static_cast<uint8_t>(v));
        else if constexpr (sizeof(T) == 8)
            out.u64(static_cast<uint64_t>(v));
        else
            out.i32(static_cast<int32_t>(v));
    }
    void player(Player* const& p) { out.i32(player_index(p)); }
};

struct Reader {
    ByteReader& in;
    bool bad_pointer = false;
    template <typename T>
    void value(T& v) {
        if constexpr (std::is_same_v<T, float>)
            v = in.f32();
        else if constexpr (sizeof(T) == 1)
            v = static_cast<T>(in.u8());
        else if constexpr (sizeof(T) == 8)
            v = static_cast<T>(in.u64());
        else
            v = static_cast<T>(in.i32());
    }
    // A bad index sets the flag and leaves a null pointer, and the walk goes on. The caller must
    // check bad_pointer before it uses the record.
    void player(Player*& p) {
        const int32_t i = in.i32();
        if (i < -1 || i >= kPlayerCount) bad_pointer = true;
        p = i >= 0 && i < kPlayerCount ? &players[i] : nullptr;
    }
};

// S is const when hashing or writing and mutable when reading. Whole arrays are walked, inactive
// records included, so the encoded length does not depend on the values. Moving a line changes
// both the hash and the byte format.
template <typename V, typename S>
void visit_state(V& v, S& s) {
    for (auto& p : s.players) visit_player(v, p);
    for (auto& e : s.enemies) visit_enemy(v, e);
    v.value(s.enemy_count);
    for (auto& b : s.bullets) visit_bullet(v, b);
    for (auto& e : s.effects) visit_effect(v, e);
    v.value(s.effect_replace_index);
    for (auto& b : s.body_parts) visit_body_part(v, b);
    for (auto& it : s.items) visit_item(v, it);
    visit_game_state(v, s.game);
    visit_frame_phases(v, s.phases);
    v.value(s.random_state);
}

}  // namespace

// Player records are copied with their visibility pointer, not the map behind it, so a saved state
// shares that buffer with the live player.
void save_sim_state(SimState& into) {
    std::copy(std::begin(players), std::end(players), into.players);
    std::copy(std::begin(enemies), std::end(enemies), into.enemies);
    into.enemy_count = enemy_count;
    std::copy(std::begin(bullets), std::end(bullets), into.bullets);
    std::copy(std::begin(effects), std::end(effects), into.effects);
    into.effect_replace_index = effect_replace_index;
    std::copy(std::begin(body_parts), std::end(body_parts), into.body_parts);
    std::copy(std::begin(items), std::end(items), into.items);
    into.game = game_state;
    into.phases = frame_phases;
    into.random_state = qz_random_state();
}

// The machine's own fields are set aside first because the assignment overwrites the whole record.
// The index is not checked: it must be 0 to kPlayerCount - 1.
void restore_player(int index, const Player& from) {
    Player& p = players[index];
    uint8_t* const visibility = p.visibility;
    const KeyBindings keys = p.keys;
    const KeyBindings pads = p.padKeys;
    p = from;
    p.visibility = visibility;
    p.keys = keys;
    p.padKeys = pads;
}

void restore_sim_state(const SimState& from) {
    for (int i = 0; i < kPlayerCount; ++i) restore_player(i, from.players[i]);
    std::copy(std::begin(from.enemies), std::end(from.enemies), enemies);
    enemy_count = from.enemy_count;
    std::copy(std::begin(from.bullets), std::end(from.bullets), bullets);
    std::copy(std::begin(from.effects), std::end(from.effects), effects);
    effect_replace_index = from.effect_replace_index;
    std::copy(std::begin(from.body_parts), std::end(from.body_parts), body_parts);
    std::copy(std::begin(from.items), std::end(from.items), items);
    // Taken before the assignment below, which would otherwise lose the four fields put back after
    // it.
    const GameState local = game_state;
    game_state = from.game;
    game_state.fade_in_pending = local.fade_in_pending;
    game_state.level_start_ticks = local.level_start_ticks;
    game_state.quit_to_menu = local.quit_to_menu;
    game_state.game_ended = local.game_ended;
    frame_phases = from.phases;
    qz_set_random_state(from.random_state);
}

uint64_t sim_state_hash(const SimState& state) {
    Hasher h;
    visit_state(h, state);
    return h.h;
}

uint64_t world_state_hash() {
    // Static, so this large value takes no stack space; each call overwrites it.
    static SimState scratch;
    save_sim_state(scratch);
    return sim_state_hash(scratch);
}

std::vector<uint8_t> encode_sim_state(const SimState& state) {
    ByteWriter out;
    out.bytes.reserve(sizeof(SimState));
    Writer w{out};
    visit_state(w, state);
    // The move is spelled out because out.bytes is a member of a local and would otherwise be
    // copied.
    return std::move(out.bytes);
}

bool decode_sim_state(const uint8_t* data, size_t size, SimState* into, std::string* error) {
    // Decoding goes here first, so *into is untouched on failure. Fields the walk skips are not in
    // the bytes; on success *into gets them as they stand in scratch, and restore_sim_state keeps
    // the machine's own instead.
    static SimState scratch;
    ByteReader in(data, size);
    Reader r{in};
    visit_state(r, scratch);
    // Catches both too few bytes and bytes left over. Encoding scratch gives the expected length,
    // which is the same for any values.
    if (!r.in.ok || r.in.left() != 0) {
        *error = "simulation state of " + std::to_string(size) + " bytes, not " +
                 std::to_string(encode_sim_state(scratch).size());
        return false;
    }
    if (r.bad_pointer) {
        *error = "simulation state names a player that is not there";
        return false;
    }
    // The outcome was cast from a plain integer, so it can hold a number outside the enumeration
    // until this range test.
    const int outcome = static_cast<int>(scratch.game.outcome);
    if (outcome < static_cast<int>(LevelOutcome::Playing) ||
        outcome > static_cast<int>(LevelOutcome::Quit)) {
        *error = "simulation state with a level outcome that is none";
        return false;
    }
    *into = scratch;
    return true;
}

void encode_player(ByteWriter& out, const Player& p) {
    Writer w{out};
    visit_player(w, p);
}

// Starts from *p, so the fields the walk skips keep the caller's values. Bytes may remain
// afterwards, since other data can follow the player in the stream. On failure `in` has still
// moved on.
bool decode_player(ByteReader& in, Player* p) {
    Player read = *p;
    Reader r{in};
    visit_player(r, read);
    if (!in.ok || r.bad_pointer) return false;
    *p = read;
    return true;
}

namespace {

// The closing 0 marks where a text ends, so "ab" then "c" hashes differently from "a" then "bc". A
// null text hashes like an empty one.
void hash_text(Hasher& h, const char* text) {
    for (const char* c = text; c != nullptr && *c; ++c) h.value(*c);
    h.value(0);
}

void hash_weapon_tables(Hasher& h) {
    for (const WeaponType& w : weapon_types) {
        hash_text(h, w.name);
        for (int32_t v : {w.price, w.delay, w.ejectsShells, w.pellets, w.spread, w.isGun,
                          w.projectile, w.sound, w.soundRate})
            h.value(v);
    }
    for (const BulletType& b : bullet_types) {
        // All 20 characters are hashed, so the bytes after the name's end must be the same
        // everywhere; make_type leaves them zero.
        visit_array(h, b.name);
        for (int32_t v : {b.ammoSlot, b.kind, b.speed, b.range, b.blast, b.knockback, b.spriteWidth,
                          b.spriteHeight, b.spriteOffset, b.spriteStride, b.lightTable, b.lightSize,
                          b.lightBase, b.trail})
            h.value(v);
        h.value(b.damage);
        h.value(b.lightGrowth);
        // Only whether there is a sprite counts: its address can differ from one run to the next.
        h.value(b.sprite != nullptr);
    }
    hash_text(h, shield_row.name);
    h.value(shield_row.price);
    h.value(shield_row.limit);
    visit_array(h, ammo_pack);
}

}  // namespace

// Call it after init_bullet_types: before that the projectile rows are still zero and give another
// hash.
uint64_t simulation_tables_hash() {
    Hasher h;
    visit_array(h, sine_table);
    visit_array(h, cosine_table);
    hash_weapon_tables(h);
    for (const EnemyType& e : enemy_types) {
        visit_array(h, e.name);
        for (int32_t v : {e.speed, e.weapon, e.health, e.reward}) h.value(v);
    }
    for (const EffectType& e : effect_types)
        for (int32_t v : {e.frames, e.layer, e.ticksPerFrame, e.randomAdvance}) h.value(v);
    visit_array(h, crate_ammo);
    return h.h;
}

uint64_t level_hash() {
    Hasher h;
    const LevelMap& m = level;
    // The size goes in before the blocks, so the same run of blocks laid out as 2 by 6 and as 3 by
    // 4 hashes differently.
    for (int32_t v : {m.level_version, m.map_width, m.map_height}) h.value(v);
    for (const Block& b : m.blocks) h.value(b.type), h.value(b.tile), h.value(b.shadow);
    visit_array(h, m.start_x);
    visit_array(h, m.start_y);
    h.value(m.light_count);
    for (const LevelLight& l : m.level_lights) h.value(l.x), h.value(l.y), h.value(l.size);
    h.value(m.emitter_count);
    for (const PuffEmitter& e : m.puff_emitters)
        h.value(e.x), h.value(e.y), h.value(e.angle), h.value(e.speed);
    visit_array(h, m.level_info.title);
    h.value(m.level_info.time_limit);
    visit_array(h, m.level_info.enemies);
    // Both crate sets are hashed, whichever mode is being played.
    for (const ItemCounts* c : {&m.campaign_items, &m.deathmatch_items}) {
        visit_array(h, c->weapons);
        visit_array(h, c->ammo);
        h.value(c->energy);
    }
    return h.h;
}

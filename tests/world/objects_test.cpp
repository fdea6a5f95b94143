/*
 * Drives effects, crates, puff emitters and body parts in an empty 30 x 30 room whose floor ends
 * at pixel 580, with player 1 at (100, 100). The tests write straight into the shared arrays, call
 * the update functions by hand and read the slots back, so they rely on which slot a spawn takes;
 * after a clear the first one gets slot 0. A taken crate needs update_item_labels and then
 * respawn_items in each frame, to fly its name to the status bar and, in deathmatch, to come back.
 */
#include <optional>
#include <random>

#include "game/world/emitters.h"
#include "tests/world/world_fixture.h"

namespace {

class ObjectsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load_rows(open_room(30, 30));
        place_player(0, 100, 100);
    }
    // Overwrites a slot with a crate that can be taken. Starting from an empty Item drops any
    // flight or respawn state, and index goes only to the field that suits the kind; for energy it
    // is ignored.
    Item& crate(int slot, int kind, int index, int x, int y) {
        Item& it = items[slot];
        it = Item{};
        it.kind = kind;
        it.weaponIndex = kind == kItemWeapon ? index : 0;
        it.ammoSlot = kind == kItemAmmo ? index : 0;
        it.x = x;
        it.y = y;
        it.active = 1;
        return it;
    }
};

TEST_F(ObjectsTest, FullEffectListRecyclesStainsFirstThenInRotation) {
    // Fills all slots, each x equal to its slot number, with a single stain in slot 7. The flash
    // must replace that stain, and with no stain left the next three spawns go to slots 0, 1 and
    // 2.
    for (int k = 0; k < kMaxEffects; ++k)
        spawn_effect(0, k == 7 ? kEffectBloodStain : kEffectSpark, k, 0, 0, 0);
    spawn_effect(0, kEffectFlash, 999, 0, 0, 0);
    EXPECT_EQ(effects[7].type, kEffectFlash);
    EXPECT_FLOAT_EQ(effects[7].x, 999);
    for (int n = 0; n < 3; ++n) spawn_effect(0, kEffectImpact, 500 + n, 0, 0, 0);
    EXPECT_FLOAT_EQ(effects[0].x, 500);
    EXPECT_FLOAT_EQ(effects[1].x, 501);
    EXPECT_FLOAT_EQ(effects[2].x, 502);
    EXPECT_EQ(effect_replace_index, 3);
    // A free slot goes before the rotation, and using it puts the index back from 3 to 0.
    effects[100].active = 0;
    spawn_effect(0, kEffectImpact, 600, 0, 0, 0);
    EXPECT_FLOAT_EQ(effects[100].x, 600);
    EXPECT_EQ(effect_replace_index, 0);
    // Angles come into 0..359 by one correction.
    clear_effects();
    spawn_effect(-1, kEffectSpark, 0, 0, -15, 0);
    spawn_effect(-1, kEffectSpark, 0, 0, 370, 0);
    EXPECT_EQ(effects[0].angle, 345);
    EXPECT_EQ(effects[1].angle, 10);
}

// Frames of spawns and updates: phases that fill the list with short-lived effects, with long-lived
// stains, and with drops that die in walls. Returns every frame's slots and rotation index.
struct EffectHistory {
    std::vector<std::vector<uint8_t>> frames;
    // Set when a spawn met a full list that held a stain, or one that held none. Both must occur,
    // or one way of recycling went untested.
    bool full_with_stain = false, full_without_stain = false;
};

// Both generators start from fixed seeds, so two calls differ only in whether a batch is open. A
// spawn that took another slot would show in the frames from there on.
EffectHistory play_effect_history(bool in_batches) {
    clear_effects();
    qz_srand(5);
    std::mt19937 draw(9);
    EffectHistory history;
    auto spawn_some = [&](int phase) {
        const int spawns = static_cast<int>(draw() % (phase == 0 ? 40 : 14));
        for (int n = 0; n < spawns; ++n) {
            const bool full = std::all_of(std::begin(effects), std::end(effects),
                                          [](const Effect& e) { return e.active != 0; });
            const bool stain =
                std::any_of(std::begin(effects), std::end(effects),
                            [](const Effect& e) { return e.type == kEffectBloodStain; });
            history.full_with_stain |= full && stain;
            history.full_without_stain |= full && !stain;
            // The whole array is built for each spawn, so the random kind costs a draw in every
            // phase, not just in the third.
            const int kinds[4] = {kEffectSpark, kEffectBloodStain,
                                  static_cast<int>(draw() % kEffectTypeCount), kEffectBloodDrop};
            spawn_effect(-1, kinds[phase], 30 + static_cast<int>(draw() % 540),
                         30 + static_cast<int>(draw() % 540), static_cast<int>(draw() % 360),
                         static_cast<int>(draw() % 7));
        }
    };
    for (int frame = 0; frame < 400; ++frame) {
        // Each phase lasts 50 frames: sparks, stains, random kinds, then drops. The 400 frames go
        // through them twice.
        const int phase = frame / 50 % 4;
        // Spawns before and after the updates in one batch, as a frame's stages may do.
        std::optional<EffectSpawnBatch> batch;
        if (in_batches) batch.emplace();
        spawn_some(phase);
        update_effects();
        spawn_some(phase);
        // The batch ends before the state is copied, so anything it does at its end is included.
        // In the run without batches the optional is empty and this has no effect.
        batch.reset();
        std::vector<uint8_t> state(sizeof effects + sizeof effect_replace_index);
        // Raw bytes of all slots plus the rotation index, so effects that are alike but sit in
        // different slots count as a difference.
        std::memcpy(state.data(), effects, sizeof effects);
        std::memcpy(state.data() + sizeof effects, &effect_replace_index,
                    sizeof effect_replace_index);
        history.frames.push_back(std::move(state));
    }
    return history;
}

TEST_F(ObjectsTest, SpawnsInBatchesTakeTheSlotsAFullSearchTakes) {
    const EffectHistory searched = play_effect_history(false);
    const EffectHistory batched = play_effect_history(true);
    ASSERT_EQ(searched.frames.size(), batched.frames.size());
    for (size_t frame = 0; frame < searched.frames.size(); ++frame)
        ASSERT_EQ(searched.frames[frame], batched.frames[frame]) << "frame " << frame;
    // The history went through a full list, with and without stains to recycle.
    EXPECT_TRUE(searched.full_with_stain);
    EXPECT_TRUE(searched.full_without_stain);
}

TEST_F(ObjectsTest, LifetimesAndBloodDropsEndingInWalls) {
    spawn_effect(0, kEffectImpact, 200, 200, 0, 0);
    // Seven updates leave an impact active, and the eighth ends it at age 8.
    for (int k = 0; k < 7; ++k) update_effect(effects[0]);
    EXPECT_EQ(effects[0].active, 1);
    update_effect(effects[0]);
    EXPECT_EQ(effects[0].active, 0);
    update_effect(effects[0]);  // inactive slots are left alone
    EXPECT_EQ(effects[0].age, 8);
    // A drop flying right from x 570 enters the east wall at 580 and leaves a stain there.
    clear_effects();
    spawn_effect(-1, kEffectBloodDrop, 570, 300, 90, 6);
    update_effects();
    EXPECT_EQ(effects[0].active, 1);
    // 570 + 6 + 6 = 582 is past the wall's edge. The stain ends up in slot 0, which the drop held.
    update_effects();
    EXPECT_EQ(active_effects(kEffectBloodDrop), 0);
    ASSERT_EQ(active_effects(kEffectBloodStain), 1);
    EXPECT_FLOAT_EQ(effects[0].x, 582);
    EXPECT_EQ(effects[0].type, kEffectBloodStain);
}

TEST_F(ObjectsTest, PickUpRules) {
    Player& p = players[0];
    p.hasWeapon[kWeaponPistol] = 1;
    p.energy = 100;
    crate(0, kItemWeapon, 0, 110, 110);  // pistol: already owned
    crate(1, kItemEnergy, 0, 110, 110);  // full energy
    crate(2, kItemAmmo, 7, 110, 110);    // gas
    crate(3, kItemAmmo, 7, 110, 110);
    crate(4, kItemWeapon, 9, 110, 110);  // flame thrower
    crate(5, kItemAmmo, 0, 124, 110);    // centre at x 131: outside the 30-pixel square
    // The player's square runs from 100 to 130, and a crate at 110 has its centre at 117, inside
    // it. One call takes all crates that are of use, so both gas crates count towards the 1000. A
    // flyDistance of 0 marks a crate left lying.
    pick_up_items(p, 0);
    EXPECT_EQ(items[0].flyDistance, 0);
    EXPECT_EQ(items[1].flyDistance, 0);
    EXPECT_EQ(p.ammo[7], 1000);
    EXPECT_EQ(p.hasWeapon[kWeaponFlameThrower], 1);
    EXPECT_STREQ(items[2].text, "Gas");
    EXPECT_STREQ(items[4].text, "Flame thrower");
    EXPECT_EQ(items[5].flyDistance, 0);
    EXPECT_EQ(last_sound_effect(), kSoundKlik);
    EXPECT_EQ(last_sound().rate, 11250u);
    // At 90 the energy crate refused before is taken and adds 20, going past the 100 that counted
    // as full without the shield.
    p.energy = 90;
    p.shield = 1;
    pick_up_items(p, 0);
    EXPECT_FLOAT_EQ(p.energy, 110);
    EXPECT_STREQ(items[1].text, "Energy");
    // A flying crate cannot be taken again.
    const int gas = p.ammo[7];
    pick_up_items(p, 0);
    EXPECT_EQ(p.ammo[7], gas);
}

TEST_F(ObjectsTest, NameFliesToTheStatusBarAndReturnsInDeathmatch) {
    game_state.deathmatch = true;
    Player& p = players[0];
    p.camX = 0;
    p.camY = 0;
    Item& it = crate(0, kItemAmmo, 0, 110, 110);
    pick_up_items(p, 0);
    // text_width is 0 without fonts: the name starts at the crate's centre (117, 117).
    EXPECT_FLOAT_EQ(it.textX, 117);
    // The name flies from (117, 117) to (10, 180), 107 left and 63 down. The length 124.2 becomes
    // 125, and the angle is -30.49 cut to -30, plus 180, so 150.
    EXPECT_EQ(it.flyDistance, static_cast<int>(std::sqrt(107.0 * 107 + 63 * 63)) + 1);
    EXPECT_EQ(it.flyAngle, static_cast<int>(std::atan(-63.0 / 107) * 180 / M_PI) + 180);
    const int distance = it.flyDistance;
    int frames = 0;
    while (it.active) {
        update_item_labels();
        respawn_items();
        ++frames;
    }
    // Four pixels a frame, rounded up: 125 pixels take 32 frames.
    EXPECT_EQ(frames, (distance + 3) / 4);
    EXPECT_NEAR(it.textX, 10, 4);
    EXPECT_NEAR(it.textY, 180, 4);
    EXPECT_EQ(it.respawnCount, 2);
    // The counter stands at 2 here. Another 297 frames leave the crate away, and the one after
    // them brings it back with a flash and clears the counter.
    for (int k = 0; k < 297; ++k) {
        update_item_labels();
        respawn_items();
    }
    EXPECT_EQ(it.active, 0);
    update_item_labels();
    respawn_items();
    EXPECT_EQ(it.active, 1);
    EXPECT_EQ(it.respawnCount, 0);
    EXPECT_EQ(active_effects(kEffectFlash), 1);
    // Player 2's names fly to the right half.
    game_state.two_players = true;
    Player& q = place_player(1, 300, 300);
    Item& other = crate(1, kItemEnergy, 0, 310, 310);
    q.energy = 10;
    q.camX = 200;
    q.camY = 200;
    pick_up_items(q, 1);
    // The centre 317 less the camera's 200 is 117, as for player 1, and the right half adds 160.
    // The target shifts by the same 160, so the angle does not change.
    EXPECT_FLOAT_EQ(other.textX, 317 - 200 + 160);
    EXPECT_EQ(other.flyAngle, static_cast<int>(std::atan(-63.0 / 107) * 180 / M_PI) + 180);
}

TEST_F(ObjectsTest, CampaignCratesAreGoneForGood) {
    Item& it = crate(0, kItemAmmo, 1, 110, 110);
    pick_up_items(players[0], 0);
    // 400 frames are more than the 32 of flight and 298 of waiting after which the deathmatch
    // crate was back.
    for (int k = 0; k < 400; ++k) {
        update_item_labels();
        respawn_items();
    }
    EXPECT_EQ(it.active, 0);
    EXPECT_EQ(it.respawnCount, 0);
}

TEST_F(ObjectsTest, EmittersPuffAtTheirPeriodNearAView) {
    EXPECT_EQ(emitter_period(0), 15);
    EXPECT_EQ(emitter_period(3), 5);
    EXPECT_EQ(emitter_period(7), 3);
    EXPECT_EQ(emitter_period(8), 1);
    level.emitter_count = 2;
    level.puff_emitters[0] = {200, 200, 90, 0};
    level.puff_emitters[1] = {2000, 200, 90, 2};  // far beyond the view
    int puffs = 0;
    // Clearing before each phase makes the sum count every puff once. A period of 15 gives 360 /
    // 15 = 24, all from the first emitter.
    for (int phase = 0; phase < 360; ++phase) {
        clear_effects();
        run_puff_emitters(phase);
        puffs += active_effects(kEffectPuff);
    }
    EXPECT_EQ(puffs, 24);
    game_state.two_players = true;
    // This brings the emitter at x 2000 into player 2's view. Phase 0 is a multiple of both
    // periods, so both emitters puff.
    players[1].camX = 1800;
    clear_effects();
    run_puff_emitters(0);
    EXPECT_EQ(active_effects(kEffectPuff), 2);
    EXPECT_EQ(effects[1].speed, 2);
}

TEST_F(ObjectsTest, BodyPartsSlideStopAtWallsAndGetKicked) {
    // Five more spawns than slots: the last slot must keep the part that first filled it.
    for (int k = 0; k < kMaxBodyParts + 5; ++k) spawn_body_part(k, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(body_parts[kMaxBodyParts - 1].x, kMaxBodyParts - 1);
    clear_body_parts();
    spawn_body_part(540, 300, 90, 6, 2);
    for (int k = 0; k < 40; ++k) update_body_parts();
    EXPECT_FLOAT_EQ(body_parts[0].x, 563);  // the probe at x + 16 stops before the wall at 580
    EXPECT_GT(active_effects(kEffectBloodStain), 0);
    // Charred remains leave no blood.
    clear_effects();
    // Lands in slot 1, because the part resting at the wall still holds slot 0.
    spawn_body_part(300, 300, 0, 3, 13);
    for (int k = 0; k < 20; ++k) update_body_parts();
    EXPECT_EQ(active_effects(kEffectBloodStain), 0);
    EXPECT_FLOAT_EQ(body_parts[1].y,
                    316);  // 3 + 4 x 2 + 5 x 1: float steps of 0.2 leave 2.0 just below 2
    // The player's centre must be strictly inside the part's square.
    Player& p = players[0];
    // The centre is 14 pixels right of and below the position, at (304, 324), inside the square
    // that begins at (300, 316). The part flies off at speed 6 within a few degrees of the
    // player's facing.
    p.x = 290;
    p.y = 310;
    set_player_angle(p, 90);
    kick_body_parts(p);
    EXPECT_EQ(p.kickAnim, 1);
    EXPECT_FLOAT_EQ(body_parts[1].speed, 6);
    EXPECT_GE(body_parts[1].angle, 85);
    EXPECT_LE(body_parts[1].angle, 94);
    EXPECT_EQ(last_sound_effect(), kSoundHit);
    // Reset by hand, since the 1 left by the first kick would hide whether the second call kicks.
    p.kickAnim = 0;
    p.x = 300 - 14;
    p.y = 316 - 14;  // centre on the square's corner
    body_parts[1].speed = 0;
    kick_body_parts(p);
    EXPECT_EQ(p.kickAnim, 0);
}

}  // namespace

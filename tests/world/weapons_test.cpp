/*
 * Checks firing, bullet flight, damage, explosions and deaths by running the game's own functions
 * on a small known level and reading the results back from the global lists. A typical test places
 * figures, fires or spawns a bullet, calls update_bullets once per simulated frame, then looks at
 * health, counters, effects and the log of played samples. Firing only puts bullets in the list;
 * nothing moves or hits until update_bullets runs. Bullets, effects and sounds pile up within a
 * test, so a test that counts them clears the list first or compares with an earlier count.
 */
#include "game/world/damage.h"
#include "tests/world/world_fixture.h"

namespace {

class WeaponsTest : public WorldTest {
protected:
    // The base setup must come first: it resets level and players and creates the directory that
    // load_rows writes to. Blocks are 20 pixels wide, so the room spans 600 pixels and its far
    // walls begin at 580. At angle 0 the player faces increasing y.
    void SetUp() override {
        WorldTest::SetUp();
        load_rows(open_room(30, 30));
        place_player(0, 100, 100);
    }
    // Player 1 fires weapon w once (with enough ammunition).
    void fire(int w, int fire_held = 0) {
        Player& p = players[0];
        p.weapon = w;
        const int slot = weapon_bullet(w).ammoSlot;
        // Tops up only an empty slot, so a count set by the test survives and can be checked after
        // the shot. A negative slot means the weapon uses no ammunition.
        if (slot >= 0 && p.ammo[slot] == 0) p.ammo[slot] = 100;
        p.fireHeld = fire_held;
        fire_weapon(p, 0);
    }
};

// A pack of a weapon's ammunition (what the shop sells and the status counts) lasts as many pulls
// of the trigger as it holds rounds, each pull launching the weapon's pellets; what flies is drawn
// from a loaded sheet, or as nothing.
TEST_F(WeaponsTest, APackLastsItsRoundsAndEveryPullLaunchesThePellets) {
    Player& p = players[0];
    for (int w = kWeaponPistol; w < kWeaponCount; ++w) {
        SCOPED_TRACE(weapon_types[w].name);
        const BulletType& t = weapon_bullet(w);
        ASSERT_GE(t.ammoSlot, 0);
        ASSERT_LT(t.ammoSlot, kAmmoSlots);
        for (int32_t& rounds : p.ammo) rounds = 0;
        p.ammo[t.ammoSlot] = ammo_pack[t.ammoSlot];
        int pulls = 0;
        // The loop ends before the slot is empty at a call to fire, so its top-up never adds to
        // the pack. The limit of 100 ends the loop if a weapon fails to use up rounds.
        for (; p.ammo[t.ammoSlot] > 0 && pulls < 100; ++pulls) {
            clear_bullets();
            fire(w);
            EXPECT_EQ(active_bullets(), weapon_types[w].pellets);
        }
        EXPECT_EQ(pulls, ammo_pack[t.ammoSlot]);
        if (t.sprite != nullptr) {
            EXPECT_TRUE(t.sprite == bomb_sheet || t.sprite == c4_sheet);
        }
    }
}

TEST_F(WeaponsTest, ShotsUseOneRoundAndCountEveryPellet) {
    struct Case {
        int weapon, bullets, slot;
        int sound;
        unsigned rate;
    } cases[] = {
        {kWeaponPistol, 1, 0, 0, 16000},        {kWeaponShotgun, 6, 2, 1, 13000},
        {kWeaponAutoShotgun, 6, 2, 1, 15000},   {kWeaponUzi, 1, 0, 0, 22000},
        {kWeaponHeavyLauncher, 1, 5, 6, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        clear_bullets();
        clear_effects();
        Player& p = players[0];
        p.shotsFired = 0;
        // Seven rounds rather than none, so that fire adds nothing and exactly one round less, 6,
        // must remain even when six pellets leave.
        p.ammo[c.slot] = 7;
        fire(c.weapon);
        EXPECT_EQ(active_bullets(), c.bullets);
        EXPECT_EQ(p.shotsFired, c.bullets);
        EXPECT_EQ(p.ammo[c.slot], 6);
        EXPECT_EQ(last_sound_effect(), c.sound);
        EXPECT_EQ(last_sound().rate, c.rate);
        EXPECT_EQ(active_effects(kEffectCasing), weapon_types[c.weapon].ejectsShells);
        for (const Bullet& b : bullets) {
            if (!b.active) continue;
            EXPECT_EQ(b.owner, &p);
            // With the player at (100, 100) and angle 0, shots start 14 pixels across and 24
            // ahead. Later tests spawn bullets by hand at this same point.
            EXPECT_FLOAT_EQ(b.x, 114);
            EXPECT_FLOAT_EQ(b.y, 124);
            const int spread = weapon_types[c.weapon].spread;
            // With a spread of 10, r runs from 0 to 9 and the angle from 5 down to -4; adding 10
            // gives 15 to 6, all above 5. Only this lower bound is tested.
            EXPECT_GT(b.angle + spread, spread / 2);  // d + spread / 2 - r with r < spread
        }
    }
}

TEST_F(WeaponsTest, SoundsGoThroughTheKitWithTheEffectVolumeAndPanning) {
    options.effect_volume = 40;
    Enemy& e = add_enemy(0, 180, 100);
    enemy_fire(e);
    SamplePlayRecord s = last_sound();
    EXPECT_EQ(s.sample, kFirstSample + kSoundPistol);
    EXPECT_EQ(s.channel, kMidasAutoChannel);
    EXPECT_EQ(s.priority, 0);
    EXPECT_EQ(s.rate, 16000u);
    EXPECT_EQ(s.volume, 40u);
    EXPECT_EQ(s.panning, 40);  // half the distance from player 1
    // Half of the 200 pixels would be 100, so the panning is held at 63, and at -63 on the other
    // side. With two players it is 0, although the enemy still stands far to the left.
    e.x = 300;
    enemy_fire(e);
    EXPECT_EQ(last_sound().panning, 63);
    e.x = -100;
    enemy_fire(e);
    EXPECT_EQ(last_sound().panning, -63);
    game_state.two_players = true;
    enemy_fire(e);
    EXPECT_EQ(last_sound().panning, 0);
}

TEST_F(WeaponsTest, FlameSoundEveryTenthFrameOfTheHold) {
    int sounds = 0;
    for (int held = 0; held < 30; ++held) {
        const int before = sound_count();
        // The hold count is passed in by hand, and sounds fall at 0, 10 and 20. Each call still
        // uses a round: the first tops the empty slot up to 100, and 30 calls leave 70.
        fire(kWeaponFlameThrower, held);
        sounds += sound_count() - before;
    }
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(last_sound().rate, 11025u);
    EXPECT_EQ(players[0].ammo[7], 70);
}

TEST_F(WeaponsTest, PistolReachesExactly108Pixels) {
    Enemy& far = add_enemy(0, 100, 230);  // hit box from y 235: beyond the bullet's end at 232
    // The whole flight takes place in one update: 108 pixels from 124 ends at 232, in sub-steps of
    // 4. A bullet that meets nothing leaves its impact at that end point.
    spawn_bullet(kBullet9mm, 114, 124, 0, 0, &players[0], 0);
    update_bullets();
    EXPECT_EQ(active_bullets(), 0);
    EXPECT_FLOAT_EQ(far.health, 18);
    ASSERT_EQ(active_effects(kEffectImpact), 1);
    for (const Effect& e : effects)
        if (e.active && e.type == kEffectImpact) {
            EXPECT_FLOAT_EQ(e.x, 114);
            EXPECT_FLOAT_EQ(e.y, 232);
        }
    far.y = 209;  // box 214..231: the last sub-step at 232 misses it, 228 hits
    spawn_bullet(kBullet9mm, 114, 124, 0, 0, &players[0], 0);
    update_bullets();
    EXPECT_FLOAT_EQ(far.health, 13);
    EXPECT_EQ(players[0].shotsHit, 1);
}

TEST_F(WeaponsTest, SubStepsOfEachProjectile) {
    // The 12 mm bullet: 31 steps of 126 / 31 pixels, ending 126 pixels on.
    spawn_bullet(kBullet12mm, 114, 124, 0, 0, nullptr, 0);
    update_bullets();
    // A step of 126 / 31 has no exact binary value, so the sum of 31 steps is compared with a
    // tolerance. The slot is read after the flight, before another spawn can reuse it.
    EXPECT_NEAR(bullets[0].y, 250, 1e-3);
    // The punch: one 5-pixel step, a hit plays the punch sound, a miss leaves no puff.
    Enemy& e = add_enemy(5, 100, 125);  // box 130..147: the step to 129 misses
    clear_effects();
    spawn_bullet(kBulletFist, 114, 124, 0, 0, &players[0], 0);
    update_bullets();
    EXPECT_FLOAT_EQ(e.health, 10);
    EXPECT_EQ(active_effects(kEffectImpact), 0);
    EXPECT_EQ(sound_count(), 0);
    // The box now covers 115 to 132, so the punch's single step to 129 lands inside it and takes 3
    // health.
    e.y = 110;
    spawn_bullet(kBulletFist, 114, 124, 0, 0, &players[0], 0);
    update_bullets();
    EXPECT_FLOAT_EQ(e.health, 7);
    EXPECT_EQ(last_sound_effect(), kSoundHit);
    EXPECT_EQ(last_sound().rate, 10000u);
    // Grenades: 8 pixels a frame for 33 frames, then the burst.
    clear_bullets();
    // The list was just cleared, so the grenade takes slot 0 and can be followed by index. After
    // 32 updates it is at 356 with one smoke effect per frame; the next update bursts it.
    spawn_bullet(kBulletLightGrenade, 300, 100, 0, 0, nullptr, 0);
    for (int k = 0; k < 32; ++k) update_bullets();
    EXPECT_FLOAT_EQ(bullets[0].y, 100 + 32 * 8);
    EXPECT_EQ(active_effects(kEffectSmoke), 32);
    update_bullets();
    EXPECT_EQ(bullets[0].active, 0);
    EXPECT_EQ(bullets[1].type, kBulletExplosiveRay);  // the burst's rays, in later slots
    EXPECT_EQ(active_bullets(), 0);  // ... flew in the same frame: one frame of life each
    EXPECT_EQ(last_sound_effect(), kSoundExplo);
}

TEST_F(WeaponsTest, OneBulletHitsEveryFigureUnderThePoint) {
    update_enemy_aim();
    Enemy& a = add_enemy(0, 100, 150, 0);
    Enemy& b = add_enemy(1, 100, 150, 0);
    update_enemy_aim();
    fire(kWeaponAutoRifle);
    update_bullets();
    EXPECT_FLOAT_EQ(a.health, 18 - 9);
    EXPECT_FLOAT_EQ(b.health, 28 - 9);
    // Two figures lose health but the hit is counted once, for the bullet and not for each figure,
    // so hits can't outnumber shots.
    EXPECT_EQ(players[0].shotsHit, 1);
    // Both turn to the shooter straight above them and are pushed along the shot.
    EXPECT_EQ(a.targetAngle, 180);
    EXPECT_EQ(b.targetAngle, 180);
    // The push follows the shot's own angle, which strays around 0 and wraps: -4 is stored as 356.
    // Hence two ranges, one on each side of zero.
    EXPECT_TRUE(a.pushAngle <= 5 || a.pushAngle >= 356) << a.pushAngle;
    EXPECT_FLOAT_EQ(a.pushSpeed, 2);
    EXPECT_GT(active_effects(kEffectBloodDrop), 0);
}

TEST_F(WeaponsTest, BulletsStopAtWallsAndEnemyShotsHurtEnemies) {
    Player& p = players[0];
    p.y = 500;  // south wall at 580: the bullet meets it at the first sub-step past 580
    Enemy& shooter = add_enemy(0, 300, 100, 0);
    Enemy& victim = add_enemy(5, 300, 150, 0);
    // An arbitrary angle that aiming at the shooter would not produce, so any turn would show.
    victim.targetAngle = 77;
    enemy_fire(shooter);
    fire(kWeaponPistol);
    update_bullets();
    EXPECT_EQ(active_bullets(), 0);
    EXPECT_FLOAT_EQ(victim.health, 5);
    EXPECT_EQ(victim.targetAngle, 77);  // nobody's bullet: no turn
    int wall_impacts = 0;
    for (const Effect& e : effects)
        if (e.active && e.type == kEffectImpact) wall_impacts += e.y >= 580 && e.y < 584;
    EXPECT_EQ(wall_impacts, 1);
}

TEST_F(WeaponsTest, PointBlankGrenadeHurtsTheThrowerAndCostsAFrag) {
    Player& p = place_player(0, 100, 112);  // a wall row just ahead, from y = 140
    std::vector<std::string> rows = open_room(30, 30);
    rows[7] = std::string(30, '#');
    load_rows(rows);
    // The grenade starts at y 136 and its first 8-pixel move crosses the wall's edge at 140, so it
    // bursts beside the thrower. With energy this low the blast kills, and a death by one's own
    // hand takes the count from 0 to -1.
    p.energy = 10;
    fire(kWeaponGrenadeLauncher);
    for (int k = 0; k < 3; ++k) update_bullets();
    EXPECT_EQ(p.deadCount, 1);
    EXPECT_EQ(p.frags, -1);
    EXPECT_EQ(last_sound_effect(), kSoundDeath);
}

TEST_F(WeaponsTest, ExplosionRaysAndFireballs) {
    struct Case {
        int blast, rays, life;
    } cases[] = {{1, 5, 1}, {2, 10, 2}, {4, 20, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blast);
        clear_bullets();
        clear_effects();
        // Rays number five per blast step and are spread evenly from angle 0: blast 1 gives 0, 72,
        // 144, 216 and 288. The middle of the room leaves them space to live out their frames,
        // each leaving one fire per frame, so blast 4 makes 20 * 4 = 80.
        explode(300, 300, c.blast, nullptr, 0);
        EXPECT_EQ(active_bullets(), c.rays);
        for (int k = 0; k < c.rays; ++k) {
            EXPECT_EQ(bullets[k].type, kBulletExplosiveRay);
            EXPECT_EQ(bullets[k].angle, 360 / c.rays * k);
            EXPECT_EQ(bullets[k].life, c.life);
        }
        const int balls = active_effects(kEffectSpark);
        EXPECT_GE(balls, 1);
        EXPECT_LE(balls, 5);
        EXPECT_EQ(last_sound().rate, static_cast<unsigned>(14000 - 1000 * c.blast));
        for (int f = 0; f < c.life; ++f) update_bullets();
        EXPECT_EQ(active_bullets(), 0);
        EXPECT_EQ(active_effects(kEffectFire), c.rays * c.life);
    }
    // With the list nearly full, an explosion makes only as many rays as there are free slots.
    clear_bullets();
    // Three slots stay free where blast 4 asks for 20 rays. The charges are never updated, so they
    // hold their slots.
    for (int k = 0; k < kMaxBullets - 3; ++k) spawn_bullet(kBulletC4, 50, 50, 0, 0, nullptr, 0);
    explode(300, 300, 4, nullptr, 0);
    EXPECT_EQ(active_bullets(), kMaxBullets);
}

TEST_F(WeaponsTest, C4LiesStillAndBurstsAfterAHundredFrames) {
    fire(kWeaponC4Activator);
    // Moves the player away from the charge, so that the burst can't hurt him and a death sound
    // can't follow the explosion.
    players[0].x = 400;
    for (int k = 0; k < 99; ++k) update_bullets();
    EXPECT_EQ(active_bullets(), 1);
    EXPECT_FLOAT_EQ(bullets[0].y, 124);
    update_bullets();
    EXPECT_EQ(bullets[0].active, 0);
    EXPECT_EQ(last_sound_effect(), kSoundExplo);
}

TEST_F(WeaponsTest, FlameBurnsForTenFrames) {
    Enemy& e = add_enemy(2, 100, 110);
    fire(kWeaponFlameThrower);
    update_bullets();
    EXPECT_EQ(e.burning, 10);
    EXPECT_EQ(e.burnedBy, &players[0]);
    EXPECT_NEAR(e.health, 40 - 0.4, 1e-4);
    const int puffs = active_effects(kEffectPuff);
    // The hit itself took 0.4, and ten burning frames take 0.4 each, 4.4 in all. The last two
    // calls show that a fire that is out does no more harm.
    for (int k = 0; k < 12; ++k) update_burning();
    EXPECT_EQ(e.burning, 0);
    EXPECT_NEAR(e.health, 40 - 4.4, 1e-3);
    EXPECT_EQ(active_effects(kEffectPuff) - puffs, 2);  // at 6 and at 0 frames left
}

TEST_F(WeaponsTest, DeathsCountKillsAndCompleteTheMission) {
    Enemy& a = add_enemy(0, 200, 200);
    Enemy& b = add_enemy(3, 300, 200);
    // Burning at the moment of death selects the charred parts, the fires and the other sound; the
    // first enemy dies without it.
    b.burning = 3;
    damage_enemy(a, 100, &players[0]);
    EXPECT_EQ(a.dead, 1);
    EXPECT_EQ(game_state.kill_count, 1);
    EXPECT_EQ(game_state.mission_complete_frames, 0);
    EXPECT_EQ(last_sound_effect(), kSoundDeath);
    EXPECT_GE(last_sound().rate, 17001u);
    int parts = 0;
    for (const BodyPart& bp : body_parts) parts += bp.active && bp.kind < 7;
    EXPECT_EQ(parts, 3);
    damage_enemy(b, 100, &players[0]);
    EXPECT_EQ(last_sound_effect(), kSoundWoosh);
    EXPECT_EQ(last_sound().rate, 20000u);
    // The count starts with the death of the last living enemy, not with the first kill.
    EXPECT_EQ(game_state.mission_complete_frames, 1);
    EXPECT_EQ(players[0].levelKills[0], 1);
    EXPECT_EQ(players[0].levelKills[3], 1);
    int charred = 0;
    for (const BodyPart& bp : body_parts) charred += bp.active && bp.kind >= 12;
    EXPECT_EQ(charred, 3);
    EXPECT_EQ(active_effects(kEffectFire), 3);
    // No mission in deathmatch.
    game_state.deathmatch = true;
    game_state.mission_complete_frames = 0;
    Enemy& c = add_enemy(0, 200, 300);
    // With three enemies listed, this kill brings the count to 3, which would complete a mission
    // outside deathmatch.
    game_state.kill_count = 2;
    damage_enemy(c, 100, nullptr);
    EXPECT_EQ(game_state.mission_complete_frames, 0);
}

TEST_F(WeaponsTest, PlayerDeathAndFrags) {
    Player& a = players[0];
    Player& b = place_player(1, 300, 300);
    b.energy = 100;
    damage_player(b, 10, &a);
    EXPECT_EQ(b.hurtFlash, 15);
    EXPECT_FLOAT_EQ(b.energy, 90);
    EXPECT_EQ(a.frags, 0);
    damage_player(b, 95, &a);
    EXPECT_EQ(b.deadCount, 1);
    EXPECT_EQ(a.frags, 1);
    // The victim is 200 pixels to the right of player 1, yet the sound is centred.
    EXPECT_EQ(last_sound().panning, 0);
}

}  // namespace

/*
 * Checks how enemies turn, aim, see, shoot, walk and animate by setting their fields directly and
 * running one step of their logic at a time. Order matters: update_enemy_aim turns positions into
 * angleToPlayer, enemy_vision uses it to set seesPlayer and targetAngle, and then
 * update_enemy_turns brings angle to targetAngle, or enemy_shoot fires once the two match. After
 * moving a player, a test therefore aims again before testing sight. Angles are whole degrees, 0
 * facing growing y and 90 facing growing x.
 */
#include "tests/world/world_fixture.h"

namespace {

class EnemiesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load_rows(open_room(30, 30));
        place_player(0, 300, 300);
    }
};

// A turn is 8 degrees a frame, and the snap follows in the same frame: from 0 to 100, eleven
// frames reach 88, the twelfth reaches 96 and lands on 100. From 10 to 350 it goes down through 0:
// 2, then 354, which snaps.
TEST_F(EnemiesTest, TurnsTheShorterWayAndSnapsWithinSevenDegrees) {
    struct Case {
        int from, to, frames;
        int second;  // angle after the first frame
    } cases[] = {{0, 100, 12, 8},
                 {10, 350, 2, 2},
                 {200, 10, 21, 208},
                 {350, 20, 3, 358},
                 {90, 97, 1, 97},
                 // from above, the snap only works once past 0
                 {180, 0, 23, 188}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        clear_enemies();
        Enemy& e = add_enemy(0, 100, 100, c.from);
        e.targetAngle = c.to;
        e.seesPlayer[0] = 1;  // no idle look-around
        int frames = 0;
        // The cap of 100 frames ends the loop if an enemy circles its target without landing on
        // it.
        while (e.angle != c.to && frames < 100) {
            update_enemy_turns();
            if (frames == 0) {
                EXPECT_EQ(e.angle, c.second);
            }
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(EnemiesTest, ShotFromBehindTurnsTowardTheShooter) {
    Enemy& e = add_enemy(1, 300, 300, 0);  // facing down, the shooter straight above
    place_player(0, 300, 200, 0);
    update_enemy_aim();
    enemy_vision(e);
    EXPECT_EQ(e.seesPlayer[0], 0);
    spawn_bullet(kBullet9mm, 314, 224, 0, 0, &players[0], 0);
    // One call carries the bullet from y 224 to the enemy at y 300. The hit alone sets
    // targetAngle, since the shooter is out of view.
    update_bullets();
    EXPECT_FLOAT_EQ(e.health, 28 - 5);
    EXPECT_EQ(e.targetAngle, 180);
    update_enemy_turns();
    EXPECT_EQ(e.angle, 352);  // exactly opposite: the way down through 0
    // With the first turn that makes 23. After 22 steps of 8 the angle is 184, near enough to snap
    // to 180, and further calls leave it there.
    for (int k = 0; k < 22; ++k) update_enemy_turns();
    EXPECT_EQ(e.angle, 180);
}

// The last case fixes the rounding: the true direction to (200, 110) is about 84.3 degrees, yet 85
// is expected.
TEST_F(EnemiesTest, DirectionToThePlayers) {
    struct Case {
        float px, py;
        int angle;
    } cases[] = {{100, 200, 0}, {200, 100, 90}, {100, 0, 180}, {0, 100, 270}, {200, 200, 45},
                 {0, 0, 225},   {200, 0, 135},  {0, 200, 315}, {200, 110, 85}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        clear_enemies();
        Enemy& e = add_enemy(0, 100, 100);
        place_player(0, c.px, c.py);
        update_enemy_aim();
        EXPECT_EQ(e.angleToPlayer[0], c.angle);
    }
}

// The player is due 90 or due 270, so facing 1 is 89 off the first and sees him, while facing 0 is
// exactly 90 off and does not.
TEST_F(EnemiesTest, FieldOfViewIsStrictlyLessThanNinetyDegreesOff) {
    struct Case {
        float px;
        int facing;
        bool seen;
    } cases[] = {{200, 0, false}, {200, 1, true}, {200, 359, false}, {200, 90, true},
                 {0, 0, false},   {0, 359, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << " " << c.facing);
        clear_enemies();
        Enemy& e = add_enemy(0, 100, 100, c.facing);
        place_player(0, c.px, 100);
        update_enemy_aim();
        enemy_vision(e);
        EXPECT_EQ(e.seesPlayer[0], c.seen ? 1 : 0);
    }
}

TEST_F(EnemiesTest, WallsAndDistanceLimitTheSight) {
    Enemy& e = add_enemy(0, 100, 100, 90);
    place_player(0, 263, 100);
    update_enemy_aim();
    enemy_vision(e);
    EXPECT_EQ(e.seesPlayer[0], 1);
    EXPECT_EQ(e.targetAngle, 90);
    place_player(0, 264, 100);  // the ray's last point, 155 from the centre, is on his box's edge
    update_enemy_aim();
    enemy_vision(e);
    EXPECT_EQ(e.seesPlayer[0], 0);
    // Lost from sight: the enemy walks on toward where he was, 20 short of him.
    EXPECT_EQ(e.walkCount, 164 - 20);
    std::vector<std::string> rows = open_room(30, 30);
    rows[5][9] = '#';  // the block (9, 5) between them
    load_rows(rows);
    place_player(0, 200, 100);
    update_enemy_aim();
    enemy_vision(e);
    EXPECT_EQ(e.seesPlayer[0], 0);
    // Sight is set by hand so that the next call finds the player newly lost behind the wall: 100
    // away less 20 gives a walk of 80.
    e.seesPlayer[0] = 1;
    enemy_vision(e);
    EXPECT_EQ(e.walkCount, 80);
    // Dead players are not seen.
    load_rows(open_room(30, 30));
    // With the wall gone he stands 100 away, straight ahead, so only deadCount can hide him.
    players[0].deadCount = 3;
    enemy_vision(e);
    EXPECT_EQ(e.seesPlayer[0], 0);
}

TEST_F(EnemiesTest, TargetsTheWeakerPlayerOrTheHigherIndex) {
    Enemy& e = add_enemy(0, 300, 100, 0);
    place_player(0, 250, 200);
    place_player(1, 350, 200);
    struct Case {
        float e0, e1;
        int target;
    } cases[] = {{50, 100, 0}, {100, 50, 1}, {80, 80, 1}};
    for (const Case& c : cases) {
        players[0].energy = c.e0;
        players[1].energy = c.e1;
        update_enemy_aim();
        enemy_vision(e);
        // Both must be in view, or there would be no choice between them to test.
        ASSERT_EQ(e.seesPlayer[0] + e.seesPlayer[1], 2);
        EXPECT_EQ(e.targetAngle, e.angleToPlayer[c.target]);
    }
    // If the two angles were equal, the checks above would pass whichever player was chosen.
    EXPECT_NE(e.angleToPlayer[0], e.angleToPlayer[1]);
}

TEST_F(EnemiesTest, FiresOnlyWhenAlignedAndStepsCloserOutOfReach) {
    struct Case {
        int type;
        float py;
        int walk;
    } cases[] = {{0, 300, 0}, {0, 330, 10}, {3, 320, 0}, {3, 340, 6}, {6, 330, 20}, {4, 340, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        clear_enemies();
        clear_bullets();
        place_player(0, 300, c.py);
        Enemy& e = add_enemy(c.type, 300, 200, 0);
        // reload counts up to the weapon's delay, so this makes the enemy ready; firing puts it
        // back to 0.
        e.reload = weapon_types[enemy_types[c.type].weapon].delay;
        update_enemy_aim();
        enemy_vision(e);
        ASSERT_EQ(e.seesPlayer[0], 1);
        enemy_shoot(e);
        EXPECT_EQ(e.shotCount, 1);
        EXPECT_EQ(e.reload, 0);
        // One shot adds a bullet for each pellet, which is why bullets are cleared between cases.
        EXPECT_EQ(active_bullets(), weapon_types[enemy_types[c.type].weapon].pellets);
        EXPECT_EQ(e.walkCount, c.walk);
        enemy_shoot(e);  // not reloaded: no shot, still firing
        EXPECT_EQ(e.shotCount, 2);
        e.angle = 5;  // not facing the target exactly
        enemy_shoot(e);
        EXPECT_EQ(e.shotCount, 0);
    }
    // A civilian never fires.
    clear_enemies();
    Enemy& civ = add_enemy(5, 300, 200, 0);
    place_player(0, 300, 300);
    update_enemy_aim();
    enemy_vision(civ);
    civ.reload = 10;
    enemy_shoot(civ);
    EXPECT_EQ(civ.shotCount, 0);
    EXPECT_EQ(civ.shootAnim, 0);
}

TEST_F(EnemiesTest, WalksAlongItsFacingAndDeadBodiesSlide) {
    Enemy& e = add_enemy(0, 100, 100, 90);
    e.seesPlayer[0] = 1;
    e.walkCount = 3;
    // Three steps of 2 pixels use up walkCount; the two extra calls show that the enemy then stays
    // put.
    for (int k = 0; k < 5; ++k) update_enemy_walks();
    EXPECT_FLOAT_EQ(e.x, 106);
    EXPECT_EQ(e.walkCount, 0);
    EXPECT_EQ(e.walkAnim, 0);
    // Killed by a blast: no longer walks, but the push carries the body and it bleeds.
    Enemy& d = add_enemy(1, 300, 100, 0);
    d.dead = 1;
    d.health = -5;
    d.pushAngle = 0;
    d.pushSpeed = 8;
    const int stains = active_effects(kEffectBloodStain);
    for (int k = 0; k < 50; ++k) update_enemy_walks();
    // The body moves one step at speed 8, then five at each speed from 7 down to 1: 148 pixels in
    // 36 steps, so 50 calls bring it to rest.
    EXPECT_FLOAT_EQ(d.y, 100 + 8 + 5 * (7 + 6 + 5 + 4 + 3 + 2 + 1));
    EXPECT_LE(d.pushSpeed, 0);
    EXPECT_GT(active_effects(kEffectBloodStain), stains);
}

TEST_F(EnemiesTest, AnimationRows) {
    Enemy& e = add_enemy(0, 100, 100);
    e.walkAnim = 5;
    update_enemy_animation(e);
    EXPECT_EQ(e.frame, 1);
    e.shootAnim = 3;
    update_enemy_animation(e);
    EXPECT_EQ(e.frame, 3);
    // Showing the shooting frame uses up shootAnim, so it cannot affect the low-health check that
    // follows.
    EXPECT_EQ(e.shootAnim, 0);
    e.health = 9;
    update_enemy_animation(e);
    EXPECT_EQ(e.frame, 5);
    e.dead = 1;
    // Cleared so that the frame 1 expected for a dead enemy is not the walking frame 1 seen with
    // walkAnim at 5.
    e.walkAnim = 0;
    update_enemy_animation(e);
    EXPECT_EQ(e.frame, 1);
}

}  // namespace

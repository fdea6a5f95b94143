// The two players' records, the numbers they are made of, and what the lower world steps ask of
// them (alive, in play, out).
#pragma once

#include <cstdint>

#include "game/input/keyboard.h"

constexpr int kPlayerCount = 2;
constexpr int kWeaponCount = 11;
constexpr int kAmmoSlots = 8;
constexpr int kPlayerNameBytes = 12;

struct Player {
    float x = 0, y = 0;             // top-left corner of the 28 x 28 figure
    uint8_t* visibility = nullptr;  // map_width x map_height, 1 = block seen this frame
    int32_t speed = 2;
    int32_t angle = 0;
    int32_t dirIndex = 0;  // trunc(angle * 4 / 45), 0..31
    int32_t dirAngle = 0;  // trunc(dirIndex * 11.25)
    int32_t camX = 0, camY = 0;
    int32_t hasWeapon[kWeaponCount] = {1};
    int32_t weapon = 0;
    int32_t reload = 0;
    int32_t fireHeld = 0;
    int32_t ammo[kAmmoSlots] = {};
    int32_t cash = 900;
    int32_t baseEnergy = 100;
    float energy = 0;  // set at each level start
    int32_t shield = 0;
    int32_t colour = 48;
    int32_t burning = 0;
    Player* burnedBy = nullptr;
    char name[kPlayerNameBytes] = {};
    int32_t hurtFlash = 0;
    int32_t walkAnim = 0;
    int32_t shootAnim = 0;
    int32_t deadCount = 0;
    int32_t kickAnim = 0;
    int32_t frame = 0;
    KeyBindings keys = {};
    KeyBindings padKeys = {};  // the pad controls bound beside the keys: either one acts
    int32_t hasTargetSystem = 0;
    float pushSpeed = 0;
    int32_t pushAngle = 0;
    int32_t levelKills[7] = {};
    int32_t totalKills = 0;
    int32_t shotsFired = 0;
    int32_t shotsHit = 0;
    int32_t frags = 0;
};

extern Player players[kPlayerCount];

// energy limit with the bought shield
int max_energy(const Player& p);
inline bool player_alive(const Player& p) { return p.deadCount == 0; }
// game_state.player_count held to 0..2: the records the frame's steps run over.
int players_in_play();
// Every player in play has lain dead for more than the fall (deadCount > 14): the campaign's game
// over. False with no players in play.
bool every_player_out();

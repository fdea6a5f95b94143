/*
 * Holds the table of enemy types, whose row order gives Enemy::type its meaning, and the roster,
 * of which the first enemy_count slots are in play.
 */
#include "game/world/enemy_record.h"

const EnemyType enemy_types[kEnemyTypes] = {
    {"pistol boy", 2, kWeaponPistol, 18, 200},
    {"shotgun maniac", 2, kWeaponShotgun, 28, 350},
    {"uzi rebel", 2, kWeaponUzi, 40, 400},
    {"commando", 3, kWeaponAutoRifle, 50, 600},
    {"grenade gay", 2, kWeaponGrenadeLauncher, 40, 700},
    {"civilian", 2, kWeaponFist, 10, 50},
    {"punisher", 1, kWeaponAutoShotgun, 150, 650},
};

Enemy enemies[kMaxEnemies];
int enemy_count = 0;

void clear_enemies() {
    for (Enemy& e : enemies) e = Enemy{};
    enemy_count = 0;
}

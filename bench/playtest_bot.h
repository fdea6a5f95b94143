// The play-test bot: presses player 1's keys in KeyState as the game's controls read them, and
// knows only what a player sees: what is on his screen with no wall between, and with darkness
// on only the blocks his sight reaches this frame.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/player.h"

constexpr int kFramesPerSecond = 40;
constexpr int kCivilianType = 5;

class Bot {
public:
    explicit Bot(Player& p) : p_(p) {}

    void press_keys(int frame);
    // Whether the player could see the point (world pixels) on his screen this frame.
    bool sees_point(float x, float y) const;
    // A living enemy other than a civilian in sight.
    bool sees_hostile() const;

private:
    void press(int32_t code);
    void fight(const Enemy& e, int frame, float px, float py);
    // Closes in, backs off or side-steps, by the distance and the gun's reach.
    void close_or_step(int frame, float distance, float fire_distance, bool clear, int diff,
                       int watchers);
    float energy_share() const;
    int enemies_seeing_bot() const;
    bool hidden_from_watchers(float cx, float cy) const;
    bool fall_back(float px, float py, int aim);
    void remember_cell(float px, float py);
    int turn_toward(int target);
    void walk_toward(float dx, float dy);
    const Enemy* nearest_visible_enemy() const;
    const Item* nearest_visible_crate() const;
    bool close_to(const Enemy& e, float d) const;
    void look_around(float px, float py);
    bool seen_at(float x, float y) const;
    void route(bool armed);
    bool add_crate_goals(bool armed, const std::function<void(float, float)>& goal) const;
    bool useful(const Item& it) const;
    int distance_at(int i, int j) const;
    void follow_route(float px, float py);
    bool choose_weapon();
    void dodge_grenades(float px, float py);
    void unstick(int frame);

    Player& p_;
    std::vector<int> distance_;
    std::vector<char> seen_;
    std::deque<int> trail_;
    int change_wait_ = 0;
    int sidestep_ = 0;
    int last_fire_ = 0;
    bool fighting_ = false;
    float last_x_ = 0, last_y_ = 0;
};

// Spends the cash through the shop's own keys: the best gun it can pay for while keeping enough
// for rounds, rounds for its best gun, the shield with what is left, then more rounds.
void go_shopping(Player& p);

// The bot's figures of one level, from a run's first frame.
struct LevelRun {
    bool completed = false;
    bool died = false;
    int frames = 0;
    float damage = 0;
    int kills = 0;
    int roster = 0;
    int first_enemy_frame = -1;  // first frame with a hostile enemy in sight
    int first_gun_frame = -1;    // first frame with a gun more than at the start
};

// Plays the installed, populated level with player 1 until the mission is complete, the player
// dies or frame_limit frames have passed.
LevelRun play_level_frames(Player& p, int frame_limit);

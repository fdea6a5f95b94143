#include "game/world/player_record.h"

#include "game/core/game_state.h"

Player players[kPlayerCount];

int max_energy(const Player& p) { return p.baseEnergy + 10 * p.shield; }

int players_in_play() {
    const int n = game_state.player_count;
    return n < 0 ? 0 : (n > kPlayerCount ? kPlayerCount : n);
}

bool every_player_out() {
    // The fall of a dying player takes 14 frames; only a player lying dead is out.
    constexpr int kFallFrames = 14;
    const int n = players_in_play();
    for (int i = 0; i < n; ++i)
        if (players[i].deadCount <= kFallFrames) return false;
    return n > 0;
}

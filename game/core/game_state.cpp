/*
 * Holds the single game_state object and resets it by assigning fresh defaults.
 */
#include "game/core/game_state.h"

GameState game_state;

void reset_game_state() { game_state = GameState{}; }

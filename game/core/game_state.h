// Game-wide state of a game in progress: set by the game flow when a game or level starts, read and
// changed by the frame loop, the simulation (kills, mission complete, game over) and the screens.
#pragma once

struct GameState {
    int two_players = 0;  // 1 for a two-player campaign and for deathmatch
    int deathmatch = 0;
    int player_count = 1;             // players in play, 1 or 2
    int episode = 0;                  // index into the episode catalogue
    int level_count = 0;              // levels of the episode
    int level_index = 0;              // 0-based current level
    int quit_to_menu = 0;             // the player left the game on a level page
    int kill_count = 0;               // enemies killed in the current level
    int game_ended = 0;               // leave the level loop and end the game
    int game_over = 0;                // every player is out (campaign)
    int mission_complete_frames = 0;  // 0 while enemies remain, then counts frames
    int elapsed_seconds = 0;          // level time shown on the screen
    int fade_in_pending = 0;          // the next presentation fades the picture in
    unsigned level_start_ticks = 0;   // get_ticks() at level start, moved on by quit prompts
};

extern GameState game_state;

// Back to the values above (tests start from here).
void reset_game_state();

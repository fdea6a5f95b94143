// Game-wide state of a game in progress: set by the game flow when a game or level starts, read and
// changed by the frame loop, the simulation (kills, mission complete, game over) and the screens.
#pragma once

// How the level in play stands. The world decides Completed (the last kill) and AllOut (every
// player out); the frame loop decides Quit (the quit prompt answered).
enum class LevelOutcome { Playing, Completed, AllOut, Quit };

struct GameState {
    bool two_players = false;  // a two-player campaign, and deathmatch
    bool deathmatch = false;
    int player_count = 1;       // players in play, 1 or 2
    int episode = 0;            // index into the episode catalogue
    int level_count = 0;        // levels of the episode
    int level_index = 0;        // 0-based current level
    bool quit_to_menu = false;  // the player left the game on a level page
    int kill_count = 0;         // enemies killed in the current level
    bool game_ended = false;    // leave the level loop and end the game
    LevelOutcome outcome = LevelOutcome::Playing;
    int mission_complete_frames = 0;  // 0 until the last kill, then counts frames up to the end
    int elapsed_seconds = 0;          // level time shown on the screen
    bool fade_in_pending = false;     // the next presentation fades the picture in
    unsigned level_start_ticks = 0;   // get_ticks() at level start, moved on by quit prompts
};

extern GameState game_state;

// Back to the values above (tests start from here).
void reset_game_state();

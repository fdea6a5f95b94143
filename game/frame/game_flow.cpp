/*
 * Takes the player from the main menu through a whole game and back. The menu's action sets the
 * mode in game_state, hands out the keys and calls run_game(), which derives the player count, the
 * level list and the paths from that mode, so the mode must be set first. Each pass there loads a
 * level, shows its pages and shops, plays it, and then uses outcome, game_ended and quit_to_menu
 * to advance, repeat or stop. Pages and levels share the palette and the picture buffers, so a
 * screen loads its own again when it comes back.
 */
#include "game/frame/game_flow.h"

#include <cstring>
#include <vector>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/music.h"
#include "game/core/options.h"
#include "game/core/pad_bindings.h"
#include "game/core/screen.h"
#include "game/frame/frame_loop.h"
#include "game/frame/startup.h"
#include "game/graphics/kvp.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/screens/level_pages.h"
#include "game/screens/menus.h"
#include "game/screens/options_menu.h"
#include "game/screens/selection.h"
#include "game/screens/shop.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "game/world/recording.h"
#include "game/world/world_frame.h"
#include "platform/platform.h"
#include "sound/kit/midas.h"

namespace {

std::string main_entry(int index) {
    // The order is that of the cases in main_action(), and the length that of entry_count in
    // make_main_menu(); change the three together.
    const char* texts[5] = {"start 1pl game", "start 2pl game", "start deathmatch", "options",
                            "exit to dos"};
    return texts[index];
}

// Shown on the main menu until its first choice, and only in the run's first visit.
std::string sound_notice_line;

// The notice with its reason cut to the screen's width: the console has it whole, and the advice
// at its end stays.
std::string fitted_sound_notice(std::string reason) {
    std::string line = no_sound_notice(reason);
    // Characters come off the reason and the line is built anew each time. "no sound card" shrinks
    // letter by letter, and once "card" is gone the space goes too, leaving "no sound...". The
    // limit of 3 ends the loop even if the rest of the line alone is too wide.
    while (reason.size() > 3 && text_width(fonts[kFontSmall], line.c_str()) > 316) {
        reason.pop_back();
        while (!reason.empty() && reason.back() == ' ') reason.pop_back();
        line = no_sound_notice(reason + "...");
    }
    return line;
}

void draw_version() {
    const Font& small = fonts[kFontSmall];
    draw_text_gradient(small, 320 - text_width(small, "v1.1"), 190, "v1.1", 113);
    if (!sound_notice_line.empty())
        draw_text_gradient(small, 160 - text_width(small, sound_notice_line.c_str()) / 2, 172,
                           sound_notice_line.c_str(), 144);
}

// Declared ahead because the menu holds a pointer to the action, and the action in turn reloads
// the menu's background.
int main_action(int sel, int key);

ListMenu make_main_menu() {
    ListMenu menu;
    menu.background = "kvps\\qz.kvp";
    menu.entry_count = 5;
    menu.cursor_left = 55;
    menu.cursor_right = 245;
    menu.entry_text = main_entry;
    menu.action = main_action;
    menu.panel_amount = 10;
    menu.panel_x1 = 55;
    menu.panel_x2 = 265;
    menu.esc_leaves = 0;
    menu.fade_out_on_open = 0;
    menu.draw_extra = draw_version;
    return menu;
}
const ListMenu kMainMenu = make_main_menu();

int main_action(int sel, int) {
    sound_notice_line.clear();
    switch (sel) {
        case 0:
        case 1:
            game_state.two_players = sel == 1;
            game_state.deathmatch = false;
            assign_keys();
            game_state.episode = select_episode();
            run_game();
            break;
        case 2:
            game_state.two_players = true;
            game_state.deathmatch = true;
            assign_keys();
            run_game();
            break;
        case 3: options_menu(); break;
        default: return 1;
    }
    // The game and the options have drawn over the menu's picture by now. Enter is cleared as
    // well, so a press left from those screens does not choose the entry again.
    load_menu_background(kMainMenu);
    KeyState[kKeyEnter] = 0;
    return 0;
}

void clear_video() { std::memset(video_memory(), 0, kScreenBytes); }

void fade_to_black() {
    wave_out(screen_buffer, palette);
    set_palette(palette, 0);
    clear_video();
}

// The message in lines that fit the panel, broken at spaces (a word too long for a line stands
// alone and is clipped at the screen edge).
std::vector<std::string> wrap_message(const Font& font, const std::string& message, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // The comparison includes the size so that an empty message still makes one pass. For "a bc"
    // the words end at 1 and 4, and start goes 0, 2, 5, which ends the loop.
    while (start <= message.size()) {
        size_t end = message.find(' ', start);
        if (end == std::string::npos) end = message.size();
        std::string word = message.substr(start, end - start);
        std::string joined = line.empty() ? word : line + " " + word;
        if (!line.empty() && text_width(font, joined.c_str()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        start = end + 1;
    }
    // An empty message gives one empty line, so the result has at least one entry.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// A game that cannot go on: its reason on a page of its own, then back to the menu.
void show_game_message(const std::string& message) {
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    read_kvp_palette("kvps\\ware.kvp", palette);
    std::vector<std::string> lines = wrap_message(fonts[kFontSmall], message, 290);
    if (lines.size() > 8) lines.resize(8);
    // Twelve rows a line and twelve for the prompt. Two lines give height 36 and a panel from row
    // 74 to 126, with text at 86 and 98 and the prompt at 110. The cap of eight lines keeps the
    // panel between rows 38 and 162.
    int height = 12 * static_cast<int>(lines.size()) + 12;
    int top = 100 - height / 2 - 8;
    darken_panel(10, top, 310, top + height + 16, 10);
    std::memcpy(screen_buffer, picture_buffer, kScreenBytes);
    int y = top + 12;
    for (const std::string& line : lines) {
        draw_text_gradient(fonts[kFontSmall], 160 - text_width(fonts[kFontSmall], line.c_str()) / 2,
                           y, line.c_str(), 144);
        y += 12;
    }
    draw_text_gradient(fonts[kFontSmall], 160 - text_width(fonts[kFontSmall], "Press any key") / 2,
                       y, "Press any key", 113);
    wave_in(screen_buffer, palette);
    flush();
    read_char();
    wave_out(screen_buffer, palette);
}

}  // namespace

void prepare_level() {
    play_game_music();
    read_kvp_palette("kvps\\walls1.kvp", palette);
    reset_players_for_level();
    game_state.kill_count = 0;
    const bool deathmatch = game_state.deathmatch;
    // Needs load_level() to have filled level. The campaign has its enemies in any case; a
    // deathmatch has them by option.
    populate_level(!deathmatch || options.dm_enemies != 0,
                   deathmatch ? level.deathmatch_items : level.campaign_items);
}

std::string campaign_level_path(int episode, int level_index) {
    return std::string("levs\\") + catalogue.episode_names[episode] + "\\level" +
           std::to_string(level_index + 1) + ".lev";
}

std::string deathmatch_level_path() {
    int list = deathmatch_list();
    std::string path = "levs\\";
    // List 0 is the levs directory itself, and list n is the directory of episode n - 1. The
    // catalogue's level_counts is numbered the same way.
    if (list > 0) path += std::string(catalogue.episode_names[list - 1]) + "\\";
    return path + options.dm_level;
}

// In a two-player game the second player has the keys1 set, which is also the set of a lone
// player. A second player who survives and moves to the first place therefore keeps the same keys.
void assign_keys() {
    if (!game_state.two_players) {
        players[0].keys = options.keys1;
        players[0].padKeys = pad_bindings.keys1;
    } else {
        players[0].keys = options.keys2;
        players[0].padKeys = pad_bindings.keys2;
        players[1].keys = options.keys1;
        players[1].padKeys = pad_bindings.keys1;
    }
}

void drop_dead_player() {
    Player& first = players[0];
    const Player& second = players[1];
    // One-player code works on players[0], so a surviving second player is copied there.
    // two_players must be false before assign_keys() for the lone player's keys to be chosen.
    // Fields not copied below keep the first player's values, so a new field that should last
    // between levels has to be added here.
    if (first.deadCount != 0) {
        game_state.two_players = false;
        game_state.player_count = 1;
        assign_keys();
        set_player_name(first, options.name2);
        first.cash = second.cash;
        first.totalKills = second.totalKills;
        first.hasTargetSystem = second.hasTargetSystem;
        first.shield = second.shield;
        first.deadCount = second.deadCount;
        std::memcpy(first.hasWeapon, second.hasWeapon, sizeof first.hasWeapon);
        std::memcpy(first.ammo, second.ammo, sizeof first.ammo);
    } else if (second.deadCount != 0) {
        // The survivor is already in the first place. assign_keys() is not called, as it would
        // switch this player from keys2 to keys1.
        game_state.two_players = false;
        game_state.player_count = 1;
    }
}

void show_victory() {
    load_kvp_pixels("kvps\\sunset.kvp", picture_buffer, kPictureBufferBytes);
    read_kvp_palette("kvps\\sunset.kvp", palette);
    // The palette goes dark before the pixels are copied, so the picture does not flash up ahead
    // of its fade.
    set_palette(palette, 0);
    std::memcpy(video_memory(), picture_buffer, kScreenBytes);
    int brightness = 0;
    uint32_t seen = get_ticks();
    while (brightness < 255) {
        idle();
        // One step of brightness per clock tick, however often idle() returns: 26 steps up and 26
        // down.
        if (get_ticks() == seen) continue;
        seen = get_ticks();
        brightness += 10;
        set_palette(palette, brightness);
    }
    // An Esc press from before the picture was up would otherwise end it at once.
    KeyState[kKeyEsc] = 0;
    while (!KeyState[kKeyEsc]) idle();
    while (brightness > 0) {
        idle();
        if (get_ticks() == seen) continue;
        seen = get_ticks();
        brightness -= 10;
        set_palette(palette, brightness < 0 ? 0 : brightness);
    }
}

void run_game() {
    GameState& g = game_state;
    g.player_count = g.two_players ? 2 : 1;
    std::string dm_path = deathmatch_level_path();
    fade_to_black();
    reset_players_for_game();
    g.level_count = catalogue.level_counts[g.deathmatch ? 0 : g.episode + 1];
    g.level_index = command_line.start_level;
    // The upper limit comes first: an empty list gives -1 here, which the next line lifts to 0.
    if (g.level_index > g.level_count - 1) g.level_index = g.level_count - 1;
    if (g.level_index < 0) g.level_index = 0;
    g.game_ended = false;
    g.quit_to_menu = false;

    if (g.deathmatch && options.dm_level[0] == 0) {
        show_game_message("Choose the deathmatch level in the options first");
        // The ways out of this function all leave the ware.kvp palette loaded in place of the last
        // screen's.
        read_kvp_palette("kvps\\ware.kvp", palette);
        return;
    }
    if (!g.deathmatch && catalogue.level_counts[g.episode + 1] == 0) {
        show_game_message(catalogue.episode_count == 0 ? "No episodes in levs\\"
                                                       : "This episode has no levels");
        read_kvp_palette("kvps\\ware.kvp", palette);
        return;
    }
    do {
        // Must come before the path is made: leaving the last level from its pages still advances
        // level_index, which is then past the end of the list.
        if (g.quit_to_menu) break;
        std::string path = g.deathmatch ? dm_path : campaign_level_path(g.episode, g.level_index);
        // The starts are checked only once the level has loaded; either failure shows its reason
        // and ends the game without a results page.
        if (!load_level(path.c_str()) || !check_level_starts(g.player_count)) {
            show_game_message(last_level_error());
            break;
        }
        if (!g.deathmatch) level_intro();
        if (!g.quit_to_menu) {
            if (options.darkness) allocate_visibility_maps();
            if (!g.deathmatch) {
                compute_sell_prices();
                if (g.level_index > 0)
                    for (int i = 0; i < g.player_count; i++) shop(players[i]);
            }
            // Comes before prepare_level(), so it sees the players as the shop left them, not yet
            // reset for the level.
            record_level_start(path);
            prepare_level();
            play_level();
            if (options.darkness) free_visibility_maps();
        }
        fade_to_black();
        play_music("music\\menu.s3m");
        // In a do-while loop this jumps to the condition, so a deathmatch plays the same level
        // again until game_ended is set, with no results and no advance.
        if (g.deathmatch) continue;

        // A level left from its pages, or played to the end without every player out, counts as
        // completed: the game goes on to the next level.
        if (test_game_over())
            g.game_ended = true;
        else if (g.outcome != LevelOutcome::Quit)
            g.outcome = LevelOutcome::Completed;
        // Leaving from the pages of the first level skips the results, as nothing has been played.
        if (!(g.level_index == 0 && g.quit_to_menu)) level_results();
        if (g.outcome != LevelOutcome::AllOut && g.two_players) drop_dead_player();
        if (g.level_index == g.level_count - 1 && !g.quit_to_menu &&
            g.outcome == LevelOutcome::Completed) {
            g.game_ended = true;
            show_victory();
        } else if (g.outcome != LevelOutcome::AllOut) {
            g.level_index++;
        }
        // play_level() resets these too, but a pass that ends in level_intro() does not reach it
        // and would judge the level by the last one's outcome.
        g.outcome = LevelOutcome::Playing;
        g.mission_complete_frames = 0;
    } while (!g.game_ended);
    read_kvp_palette("kvps\\ware.kvp", palette);
}

void main_menu() {
    forget_music();
    KeyState[kKeyEnter] = 0;
    play_music("music\\menu.s3m");
    // Set before the menu runs, because draw_version() draws it with the menu and main_action()
    // clears it at the first choice.
    sound_notice_line = fitted_sound_notice(midas_no_sound_reason());
    run_list_menu(kMainMenu);
    set_palette(palette, 0);
    clear_video();
}

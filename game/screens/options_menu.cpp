/*
 * Runs a two-level tree of list menus that edit the global options and pad bindings in place. A
 * ListMenu pairs a text function with an action; run_list_menu passes the action the selected row,
 * and a return of 1 leaves that menu while 0 keeps it open. Actions change a field, or open a
 * deeper screen and then reload the background it replaced. Saving waits until the top menu has
 * returned, and options_menu_state tells the exit path whether changes are still pending.
 */
#include "game/screens/options_menu.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "game/core/assets.h"
#include "game/core/level_clock.h"
#include "game/core/music.h"
#include "game/core/options.h"
#include "game/core/pad_bindings.h"
#include "game/core/save_report.h"
#include "game/core/screen.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/screens/menus.h"
#include "game/screens/selection.h"
#include "platform/port_settings.h"

namespace {

// While the options menu is open its changes are in memory only: a program that ends there
// (window closed, SIGTERM, SIGINT) saves them on the way out.
struct OptionsMenuState {
    // Stays true while a sub-menu is showing; it is cleared before the saves, so an exit during a
    // failure notice does not write again.
    bool open = false;
};
OptionsMenuState options_menu_state;

constexpr uint32_t kNoticeHundredths = 300;

// The failed save's line under the menu, long enough to read it; a key cuts it short.
void show_save_notice(const std::string& line) {
    draw_text_gradient(fonts[kFontSmall], 160 - text_width(fonts[kFontSmall], line.c_str()) / 2,
                       170, line.c_str(), 48);
    present_screen();
    // Characters typed before the notice appeared must not end the wait below.
    flush();
    uint32_t start = get_ticks();
    while (!char_waiting() && get_ticks() - start < kNoticeHundredths) idle();
    flush();
}

// The row order must match the switch in options_action; index is not checked and must be 0..4.
std::string options_entry(int index) {
    const char* texts[5] = {"player options", "game options", "sound options", "deathmatch options",
                            "previous menu"};
    return texts[index];
}

std::string player_entry(int index) {
    const char* texts[5] = {"define keys 1", "define keys 2", "change pl1 name", "change pl2 name",
                            "previous menu"};
    return texts[index];
}

// Fields not passed here keep the ListMenu defaults, among them the background, leaving by Esc and
// both fades.
ListMenu make_menu(int n, int left, int right, std::string (*text)(int), int (*action)(int, int)) {
    ListMenu menu;
    menu.entry_count = n;
    menu.cursor_left = left;
    menu.cursor_right = right;
    menu.entry_text = text;
    menu.action = action;
    return menu;
}

// Declared ahead because the menu constants need the actions' addresses while the actions name the
// constants when they reload a background.
int options_action(int sel, int key);
int player_action(int sel, int key);
int game_action(int sel, int key);
int sound_action(int sel, int key);
int deathmatch_action(int sel, int key);

// The count includes the "previous menu" row, which has no case of its own in the action and so
// returns 1.
const ListMenu kOptionsMenu = make_menu(5, 50, 250, options_entry, options_action);
const ListMenu kPlayerMenu = make_menu(5, 65, 235, player_entry, player_action);
const ListMenu kGameMenu = make_menu(4, 65, 235, game_options_entry, game_action);
const ListMenu kDeathmatchMenu = make_menu(5, 50, 250, deathmatch_options_entry, deathmatch_action);

ListMenu make_sound_menu() {
    ListMenu menu = make_menu(3, 55, 245, sound_options_entry, sound_action);
    menu.background = "kvps\\subbari.kvp";
    // As extra keys, the arrows end the menu's wait and reach sound_action with their own code, so
    // a volume changes without Enter.
    menu.extra_keys[0] = kKeyLeft;
    menu.extra_keys[1] = kKeyRight;
    return menu;
}
const ListMenu kSoundMenu = make_sound_menu();

int options_action(int sel, int) {
    switch (sel) {
        case 0: player_options_menu(); break;
        case 1: game_options_menu(); break;
        case 2: sound_options_menu(); break;
        case 3: deathmatch_options_menu(); break;
        default: return 1;
    }
    // The sub-menu drew its own screen, the sound menu even over another picture, so this one is
    // loaded again before the next redraw.
    load_menu_background(kOptionsMenu);
    return 0;
}

int player_action(int sel, int) {
    switch (sel) {
        case 0: define_keys(&options.keys1, &pad_bindings.keys1); break;
        case 1: define_keys(&options.keys2, &pad_bindings.keys2); break;
        case 2: enter_name(1); break;
        case 3: enter_name(2); break;
        default: return 1;
    }
    load_menu_background(kPlayerMenu);
    return 0;
}

int game_action(int sel, int) {
    // Same order as the rows of game_options_entry. The toggle turns any nonzero value into 0, so
    // a field holds 0 or 1 afterwards.
    int32_t* fields[3] = {&options.darkness, &options.lights, &options.shadows};
    // "previous menu" has no field and must leave before the array is indexed.
    if (sel >= 3) return 1;
    *fields[sel] = *fields[sel] != 0 ? 0 : 1;
    // The menu's wait ends at once while a key's flag is set, so without this one press would keep
    // flipping the setting.
    KeyState[kKeyEnter] = 0;
    return 0;
}

int sound_action(int sel, int key) {
    if (key == kKeyLeft || key == kKeyRight) {
        change_volume(sel, key);
        KeyState[key] = 0;
        return 0;
    }
    // Enter leaves from row 2 only; on the two volume rows it changes nothing.
    return sel == 2 ? 1 : 0;
}

int deathmatch_action(int sel, int) {
    // Cleared before the switch because select_level loops only while Enter is not set; a flag
    // left over would make it take the first level unseen.
    KeyState[kKeyEnter] = 0;
    switch (sel) {
        // Any value other than 2 becomes 2, matching the entry text, which shows everything but 2
        // as "fast moving".
        case 0: options.dm_moving = options.dm_moving == 2 ? 3 : 2; break;
        case 1: options.dm_enemies = options.dm_enemies != 0 ? 0 : 1; break;
        case 2: next_deathmatch_list(); break;
        case 3:
            // deathmatch_list keeps the catalogue index in range even if the stored dm_list is
            // not.
            select_level(options.dm_level, deathmatch_list());
            load_menu_background(kDeathmatchMenu);
            break;
        default: return 1;
    }
    return 0;
}

std::string lower(const char* text) {
    std::string s(text);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// 63 gives 100; one press of left from there gives 58, shown as 92.
int volume_percent(int volume) { return 100 * volume / 63; }

void change_volume(int entry, int key) {
    if (entry > 1) return;
    int step = key == kKeyLeft ? -5 : 5;
    if (entry == 0) options.music_volume += step;
    if (entry == 1) options.effect_volume += step;
    // Only the bound in the direction of travel is tested: 60 + 5 becomes 63, and 3 - 5 becomes 0.
    if (key == kKeyLeft) {
        if (options.music_volume < 0) options.music_volume = 0;
        if (options.effect_volume < 0) options.effect_volume = 0;
    } else {
        if (options.music_volume > 63) options.music_volume = 63;
        if (options.effect_volume > 63) options.effect_volume = 63;
    }
    if (entry == 0) apply_music_volume();
}

int deathmatch_list() {
    // episode_count itself is valid, because list 0 is the deathmatch levels and episode n is list
    // n.
    if (options.dm_list < 0 || options.dm_list > catalogue.episode_count) return 0;
    return options.dm_list;
}

void next_deathmatch_list() {
    options.dm_list += 1;
    // With three episodes the lists run 0, 1, 2, 3 and back to 0.
    if (options.dm_list > catalogue.episode_count || options.dm_list < 0) options.dm_list = 0;
    std::string first = lower(catalogue.level_names[options.dm_list][0]);
    // The zero fill and the limit of kDmLevelBytes - 1 copied bytes together keep the name
    // terminated, and no tail of a longer old name remains.
    std::memset(options.dm_level, 0, kDmLevelBytes);
    std::memcpy(options.dm_level, first.data(),
                first.size() < kDmLevelBytes ? first.size() : kDmLevelBytes - 1);
}

std::string game_options_entry(int index) {
    switch (index) {
        case 0: return options.darkness ? "darkness on" : "darkness off";
        case 1: return options.lights ? "lights on" : "lights off";
        case 2: return options.shadows ? "shadows on" : "shadows off";
        default: return "previous menu";
    }
}

std::string sound_options_entry(int index) {
    switch (index) {
        case 0: return "music volume " + std::to_string(volume_percent(options.music_volume)) + "%";
        case 1:
            return "effect volume " + std::to_string(volume_percent(options.effect_volume)) + "%";
        default: return "previous menu";
    }
}

std::string deathmatch_options_entry(int index) {
    switch (index) {
        case 0: return options.dm_moving == 2 ? "normal moving" : "fast moving";
        case 1: return options.dm_enemies != 0 ? "enemies on" : "enemies off";
        case 2: {
            // Episode names start at index 0 but their lists at 1, so list 2 shows
            // episode_names[1].
            int list = deathmatch_list();
            return std::string("episode: ") + (list == 0
                                                   ? std::string("dm levels")
                                                   : lower(catalogue.episode_names[list - 1]));
        }
        case 3: return std::string("level: ") + options.dm_level;
        default: return "previous menu";
    }
}

void options_menu() {
    options_menu_state.open = true;
    ListMenu menu = kOptionsMenu;
    // The menu stays visible for a failure notice to be drawn on it; wave_out at the end does the
    // closing instead.
    menu.fade_out_on_close = 0;
    run_list_menu(menu);
    options_menu_state.open = false;
    // errno is read directly after the failed save, before another call can change it. A failure
    // here does not stop the pad bindings from being saved.
    if (!save_options()) show_save_notice(report_failed_save("options.cfg", errno));
    if (!save_pad_bindings()) show_save_notice(report_failed_save(kPortSettingsFile, errno));
    wave_out(screen_buffer, palette);
}

void save_options_left_open() {
    if (!options_menu_state.open) return;
    // Cleared first, so a second call on the way out saves nothing. Failures are only reported,
    // with no notice to wait for.
    options_menu_state.open = false;
    if (!save_options()) report_failed_save("options.cfg", errno);
    if (!save_pad_bindings()) report_failed_save(kPortSettingsFile, errno);
}

void player_options_menu() { run_list_menu(kPlayerMenu); }
void game_options_menu() { run_list_menu(kGameMenu); }
void sound_options_menu() { run_list_menu(kSoundMenu); }
void deathmatch_options_menu() { run_list_menu(kDeathmatchMenu); }

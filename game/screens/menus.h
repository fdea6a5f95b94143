// The list menu every menu screen is built on, and the small shared screens: name entry, key
// definition, the key capture and the quit-to-menu question.
#pragma once

#include <string>

#include "game/graphics/status.h"
#include "game/input/keyboard.h"

constexpr int kMaxMenuExtraKeys = 4;

// One screen's parameters. The entry texts are rebuilt from the current settings at every redraw.
struct ListMenu {
    const char* background = "kvps\\cool.kvp";
    int entry_count = 0;
    int cursor_left = 50;
    int cursor_right = 250;
    int extra_keys[kMaxMenuExtraKeys] = {};  // further keys that end the wait (0 = none)
    std::string (*entry_text)(int index) = nullptr;
    // Called for Enter and for the extra keys (key is the code); returns 1 to leave the menu. The
    // action decides whether it clears the key's flag.
    int (*action)(int sel, int key) = nullptr;
    // The main menu differs from the other list menus in these.
    int panel_amount = 13;
    int panel_x1 = 45;
    int panel_x2 = 275;
    int esc_leaves = 1;
    int fade_out_on_open = 1;
    int fade_out_on_close = 1;
    void (*draw_extra)() = nullptr;  // drawn over the background before the entries
};

// Selection after one arrow press: up on the first entry selects the last and down on the last the
// first.
int menu_step(int sel, int key, int entry_count);
// y of the first entry and of the cursor for sel, for a panel of n entries.
int menu_entry_y(int entry_count, int index);
int menu_cursor_y(int entry_count, int sel);

// Loads the background, the menu palette of "kvps\ware.kvp" and darkens the panel; sets
// fade_in_pending. What a menu does when it opens and when a sub-screen returns to it.
void load_menu_background(const ListMenu& menu);
// Runs the menu from its opening fade to its closing fade. Returns the selection it left on.
int run_list_menu(const ListMenu& menu);

// Polls KeyState until one of the `count` codes is held, animating the cursor at the two columns
// (cursor_x2 < 0: one column) with *frame advancing 0..23 at every change of the clock.
void wait_menu_keys(const int* codes, int count, int cursor_x1, int cursor_x2, int cursor_y,
                    int* frame);

// Shows the composed ScreenBuffer: with the wave transition when fade_in_pending is set (and
// clears it), else at once.
void present_menu_screen();

// The menu click on an automatic channel at the effect volume.
void play_click(unsigned rate = 22500);

// Asks for player 1's or 2's name into the options.
void enter_name(int player);
// Rebinds a key set's seven controls: a key pressed goes into `bindings`, a pad control into
// `pad`, its second binding, so a player can use either.
void define_keys(KeyBindings* bindings, KeyBindings* pad);
int wait_key_press(int x, int y);
// 1 for "yes: i'm a loser", 0 for "no: let's kill !".
int confirm_quit_to_menu();

/*
 * Runs the menu pages. The list menu, the key page and the quit question are blocking loops: each
 * pass copies the prepared picture_buffer into screen_buffer, draws text over it, shows it and
 * waits in wait_menu_keys for a wanted key. Choices are read from the KeyState flags, not from the
 * key queue, so a flag must be cleared once it has been acted on, or the next wait ends at once. A
 * new background is faded in through game_state.fade_in_pending, which present_menu_screen uses up
 * on the first showing.
 */
#include "game/screens/menus.h"

#include <cstring>
#include <string>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/pad_bindings.h"
#include "game/core/screen.h"
#include "game/core/sound_effects.h"
#include "game/graphics/kvp.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "platform/platform.h"

namespace {

void copy_background() { std::memcpy(screen_buffer, picture_buffer, kScreenBytes); }

void draw_centred(int y, const char* text, int font) {
    draw_text(fonts[font], 160 - text_width(fonts[font], text) / 2, y, text, 1);
}

bool any_held(const int* codes, int count) {
    for (int i = 0; i < count; i++)
        if (key_held(codes[i])) return true;
    return false;
}

}  // namespace

void present_menu_screen() {
    if (game_state.fade_in_pending) {
        wave_in(screen_buffer, palette);
        game_state.fade_in_pending = false;
    } else {
        present_screen();
    }
}

// Wraps at both ends: with 4 entries, Up on 0 gives 3 and Down on 3 gives 0. Other keys leave the
// selection alone.
int menu_step(int sel, int key, int entry_count) {
    if (key == kKeyUp) return sel == 0 ? entry_count - 1 : sel - 1;
    if (key == kKeyDown) return sel == entry_count - 1 ? 0 : sel + 1;
    return sel;
}

// Centres the rows around 100 with integer halving: 3 entries start at 100 - 22 = 78 and go on at
// 93 and 108.
int menu_entry_y(int entry_count, int index) { return 100 - (15 * entry_count) / 2 + 15 * index; }

// Two pixels above the entry's text: row 1 of 3 has its cursor at 98 - 22 + 15 = 91, beside text
// at 93.
int menu_cursor_y(int entry_count, int sel) { return 98 - (15 * entry_count) / 2 + 15 * sel; }

void play_click(unsigned rate) {
    // Limits only the volume passed on to 0..63; the stored option is not changed.
    int volume =
        options.effect_volume < 0 ? 0 : (options.effect_volume > 63 ? 63 : options.effect_volume);
    MIDASplaySample(sound_effects[kSoundKlik], kMidasAutoChannel, 0, rate,
                    static_cast<unsigned>(volume), 0);
}

// Returns at once if one of the keys is already held, and clears no flags; that is left to the
// caller. The frame belongs to the caller too, so the animation goes on where it stopped after a
// redraw.
void wait_menu_keys(const int* codes, int count, int cursor_x1, int cursor_x2, int cursor_y,
                    int* frame) {
    uint32_t seen = get_ticks();
    while (!any_held(codes, count)) {
        idle();
        uint32_t now = get_ticks();
        // The icon moves one frame per tick change seen, however often the loop turns.
        if (now == seen) continue;
        seen = now;
        animate_cursor_icon(cursor_x1, cursor_y, *frame);
        // A negative cursor_x2 means that there is only a left cursor.
        if (cursor_x2 >= 0) animate_cursor_icon(cursor_x2, cursor_y, *frame);
        *frame = (*frame + 1) % kCursorFrames;
    }
}

void load_menu_background(const ListMenu& menu) {
    load_kvp_pixels(menu.background, picture_buffer, kPictureBufferBytes);
    read_kvp_palette("kvps\\ware.kvp", palette);
    // The panel grows with the list: 4 entries give h = 30 and rows 60 to 140, around texts that
    // start between 70 and 115.
    int h = (15 * menu.entry_count) / 2;
    darken_panel(menu.panel_x1, 90 - h, menu.panel_x2, 110 + h, menu.panel_amount);
    game_state.fade_in_pending = true;
}

// Returns the selected row on Esc as well, so the result alone does not tell a choice from
// leaving.
int run_list_menu(const ListMenu& menu) {
    if (menu.fade_out_on_open) wave_out(screen_buffer, palette);
    load_menu_background(menu);
    // An Enter still held from the previous screen would otherwise choose the first entry
    // immediately.
    KeyState[kKeyEnter] = 0;

    int keys[4 + kMaxMenuExtraKeys] = {kKeyUp, kKeyDown, kKeyEnter};
    int key_count = 3;
    if (menu.esc_leaves) keys[key_count++] = kKeyEsc;
    // A 0 in extra_keys is an unused place and is not waited for.
    for (int extra : menu.extra_keys)
        if (extra != 0) keys[key_count++] = extra;

    int sel = 0;
    int frame = 0;
    for (;;) {
        copy_background();
        if (menu.draw_extra) menu.draw_extra();
        for (int i = 0; i < menu.entry_count; i++) {
            // The texts are asked for again on each pass, so a setting changed by an action shows
            // in the next drawing.
            std::string text = menu.entry_text(i);
            draw_centred(menu_entry_y(menu.entry_count, i), text.c_str(),
                         i == sel ? kFontBloody : kFontBloodyDim);
        }
        present_menu_screen();

        if (!(menu.esc_leaves && KeyState[kKeyEsc]))
            wait_menu_keys(keys, key_count, menu.cursor_left, menu.cursor_right,
                           menu_cursor_y(menu.entry_count, sel), &frame);
        play_click();

        int leave = 0;
        if (KeyState[kKeyUp]) {
            sel = menu_step(sel, kKeyUp, menu.entry_count);
            // Cleared so that one press moves one row; the flag comes back only with another press
            // byte.
            KeyState[kKeyUp] = 0;
        }
        if (KeyState[kKeyDown]) {
            sel = menu_step(sel, kKeyDown, menu.entry_count);
            KeyState[kKeyDown] = 0;
        }
        // Results are combined with |=, so each held extra key gets its action even when an
        // earlier one asked to leave. These flags and Enter's are not cleared in this loop: while
        // one stays set after an action returned 0, the next pass runs the action again.
        for (int extra : menu.extra_keys)
            if (extra != 0 && KeyState[extra] && menu.action) leave |= menu.action(sel, extra);
        // Enter acts on the row as already moved by Up or Down in this pass, and is skipped if an
        // extra key asked to leave.
        if (!leave && KeyState[kKeyEnter] && menu.action) leave = menu.action(sel, kKeyEnter);
        // Esc is cleared even when the action left already, or the parent menu would leave too.
        if (menu.esc_leaves && KeyState[kKeyEsc]) {
            KeyState[kKeyEsc] = 0;
            leave = 1;
        }
        if (leave) break;
    }
    if (menu.fade_out_on_close) wave_out(screen_buffer, palette);
    return sel;
}

void enter_name(int player) {
    wave_out(screen_buffer, palette);
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    const Font& font = fonts[kFontBloody];
    const char* prompt = "enter your name";
    int x = 160 - text_width(font, prompt) / 2;
    // The right edge mirrors the left one around column 160: a prompt 120 wide starts at 100, and
    // the panel runs from 90 to 230.
    darken_panel(x - 10, 75, 330 - x, 125, 5);
    copy_background();
    draw_text(font, x, 85, prompt, 1);
    wave_in(screen_buffer, palette);
    // Characters queued by earlier menu keys would otherwise end up in the name or finish the
    // line.
    flush();
    input_text_line(font, x, 100, kNameBytes, player == 1 ? options.name1 : options.name2,
                    video_memory());
    wave_out(screen_buffer, palette);
}

namespace {

// A pointer to member lets one table of rows serve both key sets and their pad bindings.
struct KeyRow {
    const char* label;
    int32_t KeyBindings::*slot;
};

constexpr KeyRow kKeyRows[7] = {
    {"walk forward", &KeyBindings::forward},
    {"walk backward", &KeyBindings::backward},
    {"turn c.clockw.", &KeyBindings::turn_ccw},
    {"turn clockw.", &KeyBindings::turn_cw},
    {"fire", &KeyBindings::fire},
    {"change weapon", &KeyBindings::change_weapon},
    {"strafe", &KeyBindings::strafe},
};

constexpr int kClashColour = 144;  // the menu palette's accent ramp

// Keys the frame loop itself reads during play, with what they do there.
struct FrameKey {
    int code;
    const char* role;
};
constexpr FrameKey kFrameKeys[] = {
    {kKeySpace, "the map"},
    {kKeyF, "the frame counter"},
    {kKeyF12, "the screenshot"},
    {kKeyEsc, "quit"},
};

// One line for a binding that another control already uses: the other key set (two players on
// one keyboard) or a key of the frame loop (Fire on Space would toggle the map with every shot).
// Empty when the key is free. The binding stays allowed either way.
std::string key_clash(int code, const KeyBindings& other, const KeyBindings& other_pad,
                      int other_set) {
    // Frame-loop keys are checked first, so Space used in both sets is reported as the map key.
    // Two rows of the same set sharing a key are not reported.
    const std::string name = key_name(code);
    for (const FrameKey& key : kFrameKeys)
        if (key.code == code) return name + " is also " + key.role + " key";
    for (const KeyRow& row : kKeyRows)
        if (other.*row.slot == code || other_pad.*row.slot == code)
            return name + " is also in key set " + std::to_string(other_set);
    return "";
}

// Copies a rectangle of the background straight to the screen.
void restore_cell(int x, int y, int width, int height) {
    uint8_t* video = video_memory();
    // Only the rows are clipped. The caller must keep x + width within the screen, as the binding
    // column does with 190 + 130 = 320.
    for (int r = y; r < y + height && r < kScreenHeight; r++)
        std::memcpy(video + r * kScreenWidth + x, picture_buffer + r * kScreenWidth + x,
                    static_cast<size_t>(width));
}

// A pad control goes beside the key, a key in place of the key. The row's own pad control
// pressed again is taken off, so a player can be rid of it. The line to show under the rows.
std::string bind_pressed(int code, int32_t KeyBindings::*slot, KeyBindings* bindings,
                         KeyBindings* pad, const KeyBindings& other, const KeyBindings& other_pad,
                         int other_set) {
    if (code >= kPadKeyBase && pad->*slot == code) {
        // 0 stands for no pad control; draw_row_bindings takes any value below kPadKeyBase that
        // way.
        pad->*slot = 0;
        return key_name(code) + " unbound";
    }
    (code >= kPadKeyBase ? pad : bindings)->*slot = code;
    return key_clash(code, other, other_pad, other_set);
}

// A small line centred on the screen, as the taken-key line is drawn.
void draw_small_line(int y, const std::string& text) {
    const Font& small = fonts[kFontSmall];
    draw_text_gradient(small, 160 - text_width(small, text.c_str()) / 2, y, text.c_str(),
                       kClashColour);
}

constexpr int kKeyColumn = 190;

// The bindings of one row: the key in the row's font; with a pad control bound beside it, both
// in the small font, the key above the pad, so that the two fit the column.
void draw_row_bindings(int y, int32_t key, int32_t pad, bool selected) {
    if (pad < kPadKeyBase) {
        draw_text(fonts[selected ? kFontBloody : kFontBloodyDim], kKeyColumn, y,
                  key_name(key).c_str(), 1);
        return;
    }
    // The menu palette's grey ramp for the key, its accent ramp for the pad, dimmer off the row.
    const Font& small = fonts[kFontSmall];
    // The two lines start 8 pixels apart, at y - 1 and y + 7, inside the 16 rows that define_keys
    // restores from y - 1. A key of 0 leaves the upper line blank.
    if (key != 0)
        draw_text_gradient(small, kKeyColumn, y - 1, key_name(key).c_str(), selected ? 113 : 117);
    draw_text_gradient(small, kKeyColumn, y + 7, key_name(pad).c_str(), selected ? 144 : 148);
}

void draw_define_keys(const KeyBindings& bindings, const KeyBindings& pad, bool first_set, int sel,
                      const std::string& clash) {
    copy_background();
    draw_centred(13, "define keys", kFontBloody);
    draw_small_line(41, first_set ? "one player, and player 2 of two" : "player 1 of two");
    // Row 7, at 50 + 105 = 155, is the way back and has no entry in kKeyRows, hence the tests for
    // r < 7.
    for (int r = 0; r < 8; r++) {
        const int y = 50 + 15 * r;
        draw_text(fonts[r == sel ? kFontBloody : kFontBloodyDim], 40, y,
                  r < 7 ? kKeyRows[r].label : "back to menu", 1);
        if (r < 7)
            draw_row_bindings(y, bindings.*kKeyRows[r].slot, pad.*kKeyRows[r].slot, r == sel);
    }
    if (!clash.empty()) draw_small_line(174, clash);
    present_menu_screen();
}

}  // namespace

void define_keys(KeyBindings* bindings, KeyBindings* pad) {
    game_state.fade_in_pending = true;
    wave_out(screen_buffer, palette);
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    darken_panel(10, 10, 310, 32, 10);
    darken_panel(10, 40, 310, 190, 10);
    const int keys[] = {kKeyEsc, kKeyUp, kKeyDown, kKeyEnter};
    // The set is recognised by address, so bindings has to point into options itself; a copy of
    // keys1 would be treated as the second set.
    const bool first_set = bindings == &options.keys1;
    const KeyBindings& other = first_set ? options.keys2 : options.keys1;
    const KeyBindings& other_pad = *pad_bindings_beside(&other);
    std::string clash;
    int sel = 0;
    int frame = 0;
    for (;;) {
        draw_define_keys(*bindings, *pad, first_set, sel, clash);
        // The message has been drawn by now, so it stays on screen until the next key and is gone
        // after that.
        clash.clear();

        if (!KeyState[kKeyEsc]) wait_menu_keys(keys, 4, 20, -1, 48 + 15 * sel, &frame);
        play_click();

        if (KeyState[kKeyUp]) {
            // Adding 7 modulo 8 steps back without going negative: 0 becomes 7, the way back.
            sel = (sel + 7) % 8;
            KeyState[kKeyUp] = 0;
        }
        if (KeyState[kKeyDown]) {
            sel = (sel + 1) % 8;
            KeyState[kKeyDown] = 0;
        }
        bool leave = false;
        if (KeyState[kKeyEnter]) {
            // Must be cleared before wait_key_press, which would otherwise return this same Enter
            // as the new binding.
            KeyState[kKeyEnter] = 0;
            flush();
            if (sel == 7) {
                leave = true;
            } else {
                int y0 = 50 + 15 * sel;
                // Wipes the row's cursor and its old binding from the screen; wait_key_press then
                // shows its cursor beside the empty column.
                restore_cell(20, y0, 20, 20);
                restore_cell(kKeyColumn, y0 - 1, 130, 16);
                clash = bind_pressed(wait_key_press(185, 48 + 15 * sel), kKeyRows[sel].slot,
                                     bindings, pad, other, other_pad, first_set ? 2 : 1);
            }
        }
        // An Esc that was just bound does not leave the page, because wait_key_press cleared all
        // flags before returning.
        if (KeyState[kKeyEsc]) {
            KeyState[kKeyEsc] = 0;
            leave = true;
        }
        if (leave) break;
    }
    wave_out(screen_buffer, palette);
}

// Blocks until a key or pad control is held and returns its code. With several held, the lowest
// code wins, so keyboard keys come before pad controls.
int wait_key_press(int x, int y) {
    // The pad's d-pad and buttons are to be bound as themselves here, not as the menu's keys.
    set_pad_menu_keys(false);
    int frame = 0;
    uint32_t seen = get_ticks();
    for (;;) {
        uint32_t now = get_ticks();
        if (now != seen) {
            seen = now;
            animate_cursor_icon(x, y, frame);
            frame = (frame + 1) % kCursorFrames;
        }
        for (int code = 0; code < kKeyStateSize; code++) {
            // Left shift is passed over and so cannot be bound here.
            if (code == kKeyLeftShift || !KeyState[code]) continue;
            // Clears everything, so the key just bound does not also move or leave the calling
            // menu.
            std::memset(KeyState, 0, kKeyStateSize);
            // A pad control still held now was pressed as itself, so its release clears its own
            // flag and sends no menu key.
            set_pad_menu_keys(true);
            return code;
        }
        idle();
    }
}

// Returns 1 for yes and 0 for no. It overwrites both picture_buffer and screen_buffer, so a caller
// that goes on with its own page has to load its background again.
int confirm_quit_to_menu() {
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    darken_panel(65, 63, 255, 128, 10);
    const char* entries[2] = {"no: let's kill !", "yes: i'm a loser"};
    const int keys[] = {kKeyUp, kKeyDown, kKeyEnter};
    // Starts on "no", so a quick Enter does not quit.
    int sel = 0;
    int frame = 0;
    for (;;) {
        copy_background();
        draw_centred(68, "quit to menu", kFontBloody);
        for (int i = 0; i < 2; i++)
            draw_centred(93 + 15 * i, entries[i], i == sel ? kFontBloody : kFontBloodyDim);
        // Shown directly, without present_menu_screen, so a pending fade-in is left for the next
        // menu.
        present_screen();
        // Esc is not among the keys, so the Esc that brought up the question cannot answer it.
        wait_menu_keys(keys, 3, 65, 235, 91 + 15 * sel, &frame);
        play_click();
        if (KeyState[kKeyUp]) {
            sel = sel == 0 ? 1 : 0;
            KeyState[kKeyUp] = 0;
        }
        if (KeyState[kKeyDown]) {
            sel = sel == 1 ? 0 : 1;
            KeyState[kKeyDown] = 0;
        }
        if (KeyState[kKeyEnter]) return sel;
    }
}

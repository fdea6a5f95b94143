/*
 * Shows episode and level names as scrolling pick lists and hands back the choice. Both pickers
 * repeat one cycle: copy the prepared picture to screen_buffer, draw the visible names, present,
 * wait for a key, move the selection and recompute the window's top. Names are lowered in the
 * catalogue itself as they are drawn, so later readers see them in lower case.
 */
#include "game/screens/selection.h"

#include <cctype>
#include <cstring>
#include <string>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/screen.h"
#include "game/graphics/kvp.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/screens/menus.h"
#include "platform/platform.h"

namespace {

void open_pick_list() {
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    darken_panel(60, 10, 260, 190, 15);
    // Only the first frame gets the wave transition, since present_menu_screen clears this.
    game_state.fade_in_pending = true;
}

void draw_title(const char* title) {
    const Font& font = fonts[kFontBloody];
    draw_text(font, 160 - text_width(font, title) / 2, 20, title, 1);
}

// Arrow up and down move without wrapping; the flag used is cleared.
void step_selection(int* sel, int length) {
    if (KeyState[kKeyUp]) {
        if (*sel > 0) --*sel;
        // A flag left set would end the next wait at once and run the selection on.
        KeyState[kKeyUp] = 0;
    }
    if (KeyState[kKeyDown]) {
        if (*sel < length - 1) ++*sel;
        KeyState[kKeyDown] = 0;
    }
}

const int kPickKeys[3] = {kKeyUp, kKeyDown, kKeyEnter};

}  // namespace

void lower_case_in_place(char* name) {
    // Stops at the terminator or at the field's size, so an unterminated name is not overrun.
    for (int i = 0; i < kCatalogueNameBytes && name[i]; i++)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
}

int pick_list_top(int sel, int length, int visible, int lead) {
    // With length 20, visible 7 and lead 3, selection 2 gives top 0, 10 gives 7, and 18 gives 13
    // rather than 15. A list that fits the window stays at 0.
    int top = sel - lead > 0 ? sel - lead : 0;
    if (length > visible) return top < length - visible ? top : length - visible;
    return 0;
}

int select_episode() {
    open_pick_list();
    // The key press that led here may still be set and would end the loop before anything is
    // shown.
    KeyState[kKeyEsc] = 0;
    KeyState[kKeyEnter] = 0;
    wave_out(screen_buffer, palette);
    int count = catalogue.episode_count;
    int sel = 0;
    int top = 0;
    int frame = 0;
    while (!KeyState[kKeyEsc] && !KeyState[kKeyEnter]) {
        std::memcpy(screen_buffer, picture_buffer, kScreenBytes);
        draw_title("select episode");
        int shown = count < 7 ? count : 7;
        for (int j = 0; j < shown; j++) {
            char* name = catalogue.episode_names[top + j];
            lower_case_in_place(name);
            const Font& font = fonts[top + j == sel ? kFontBloody : kFontBloodyDim];
            draw_text(font, 160 - text_width(font, name) / 2, 50 + 16 * j, name, 1);
        }
        if (count > 0) {
            // Entry 0 of level_counts belongs to the deathmatch list, so episode sel is counted at
            // sel + 1.
            std::string levels = std::to_string(catalogue.level_counts[sel + 1]) + " levels";
            draw_text_gradient(fonts[kFontSmall], 70, 175, levels.c_str(), 113);
        }
        present_menu_screen();
        // The cursor follows the row inside the window: selection 10 with top 7 is row 3, at y =
        // 96.
        wait_menu_keys(kPickKeys, 3, 65, 235, 48 + 16 * (sel - top), &frame);
        step_selection(&sel, count);
        top = pick_list_top(sel, count, 7, 3);
    }
    KeyState[kKeyEnter] = 0;
    return sel;
}

// The caller must have cleared Enter: a flag still set skips the loop and takes the first entry.
int select_level(char* dest, int list) {
    open_pick_list();
    int length = catalogue.level_counts[list];
    int sel = 0;
    int top = 0;
    int frame = 0;
    if (!KeyState[kKeyEsc]) {
        while (!KeyState[kKeyEnter]) {
            std::memcpy(screen_buffer, picture_buffer, kScreenBytes);
            draw_title("select level:");
            const Font& small = fonts[kFontSmall];
            int shown = length < 15 ? length : 15;
            for (int j = 0; j < shown; j++) {
                char* name = catalogue.level_names[list][top + j];
                lower_case_in_place(name);
                draw_text_gradient(small, 160 - text_width(small, name) / 2, 50 + 8 * j, name,
                                   top + j == sel ? 144 : 113);
            }
            const char up_mark[2] = {24, 0};
            const char down_mark[2] = {25, 0};
            // The marks appear only when entries lie hidden above or below the window.
            if (top > 0) draw_text_gradient(small, 156, 42, up_mark, 113);
            if (length > 15 && top < length - 15)
                draw_text_gradient(small, 156, 170, down_mark, 113);
            present_menu_screen();
            wait_menu_keys(kPickKeys, 3, 65, 235, 46 + 8 * (sel - top), &frame);
            step_selection(&sel, length);
            top = pick_list_top(sel, length, 15, 8);
            if (KeyState[kKeyEsc]) break;
        }
    }
    // Every way out, Esc included, takes the highlighted entry. dest must hold
    // kCatalogueNameBytes, as the whole field is copied and its last byte then forced to zero.
    std::memcpy(dest, catalogue.level_names[list][sel], kCatalogueNameBytes);
    dest[kCatalogueNameBytes - 1] = 0;
    KeyState[kKeyEnter] = 0;
    return 1;
}

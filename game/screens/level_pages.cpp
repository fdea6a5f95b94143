/*
 * Draws full-screen text pages in screen_buffer and holds each one until a key arrives.
 * level_intro and level_results both begin with open_page, which prepares picture, palette and
 * panels, add their text, and end with finish_page, which shows the page and may set
 * game_state.quit_to_menu. The results page also changes the players: it pays them through
 * pay_level_results while it draws, so running it twice for one level would pay twice.
 */
#include "game/screens/level_pages.h"

#include <cstring>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/level_clock.h"
#include "game/core/screen.h"
#include "game/graphics/kvp.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/screens/menus.h"
#include "game/world/enemies.h"
#include "game/world/level.h"
#include "game/world/player.h"

namespace {

void open_page(const int (*boxes)[4], int box_count) {
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    read_kvp_palette("kvps\\ware.kvp", palette);
    for (int i = 0; i < box_count; i++)
        darken_panel(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], 10);
    // The copy comes last because it replaces the whole of screen_buffer; the page's text is then
    // drawn over it.
    std::memcpy(screen_buffer, picture_buffer, kScreenBytes);
}

// Shows the page, waits for a key and offers to quit on Esc when `may_quit`.
void finish_page(bool may_quit) {
    wave_in(screen_buffer, palette);
    // Drops keys pressed before or during the fade, so that they cannot close the page unread.
    flush();
    int c = read_char();
    // 27 is the character code of Esc. Answering no does not return to the page: it closes as with
    // any other key.
    if (c == 27 && may_quit && confirm_quit_to_menu() == 1) game_state.quit_to_menu = true;
    if (!game_state.quit_to_menu) wave_out(screen_buffer, palette);
}

void gradient(int x, int y, const std::string& text, int colour) {
    draw_text_gradient(fonts[kFontSmall], x, y, text.c_str(), colour);
}

}  // namespace

int accuracy_percent(int shots_fired, int shots_hit) {
    // Also keeps the division below from dividing by zero.
    if (shots_fired <= 0) return 0;
    // The product is formed in 64 bits, as 30,000,000 hits times 100 would overflow an int. The
    // division truncates: 2 hits of 3 shots give 66.
    return clamp_to_int(static_cast<int64_t>(shots_hit) * 100 / shots_fired);
}

std::string kill_line(int count, int enemy_type) {
    std::string line = std::to_string(count) + " " + enemy_types[enemy_type].name;
    if (count > 1) line += "s";
    return line;
}

void level_intro() {
    const int boxes[3][4] = {{10, 10, 110, 30}, {10, 50, 310, 70}, {10, 90, 160, 190}};
    open_page(boxes, 3);
    const LevelInfo& info = level.level_info;
    draw_text(fonts[kFontBloody], 16, 13, "level", 1);
    draw_text(fonts[kFontBloody], 71, 13, std::to_string(game_state.level_index + 1).c_str(), 1);
    // The extra zero byte ends the string even when the title fills all its bytes.
    char title[kLevelTitleBytes + 1] = {};
    std::memcpy(title, info.title, kLevelTitleBytes);
    draw_text(fonts[kFontBloody], 160 - text_width(fonts[kFontBloody], title) / 2, 53, title, 1);

    gradient(16, 96, "The killing list:", 64);
    int y = 111;
    for (int type = 0; type < kEnemyTypes; type++) {
        // Skipped types do not advance y, so the list has no gaps.
        if (info.enemies[type] <= 0) continue;
        gradient(16, y, kill_line(info.enemies[type], type), 144);
        y += 8;
    }
    gradient(16, 173, "Your action time is:", 64);
    gradient(111, 173, format_time(allowed_time(info.time_limit)), 144);
    finish_page(true);
}

// Adds to cash and totalKills on each call and leaves levelKills as it is, so call it once per
// player and level.
void pay_level_results(Player& p, int bonus) {
    for (int type = 0; type < kEnemyTypes; type++) {
        int k = p.levelKills[type];
        if (k <= 0) continue;
        int reward = clamp_to_int(static_cast<int64_t>(enemy_types[type].reward) * k);
        p.cash = clamp_to_int(static_cast<int64_t>(p.cash) + reward);
        p.totalKills = clamp_to_int(static_cast<int64_t>(p.totalKills) + k);
    }
    p.cash = clamp_to_int(static_cast<int64_t>(p.cash) + bonus);
    // Cash is held at 0 only after everything is added, so a negative bonus can eat into the
    // rewards: 100 cash, 50 in rewards and a bonus of -200 end at 0.
    if (p.cash < 0) p.cash = 0;
}

void level_results() {
    const int boxes[2][4] = {{10, 10, 310, 32}, {10, 40, 310, 190}};
    open_page(boxes, 2);
    const LevelInfo& info = level.level_info;
    // The one bonus is paid in full to each player shown, not shared between two.
    int bonus = time_bonus(info.time_limit, game_state.elapsed_seconds);

    const char* title = game_state.outcome == LevelOutcome::Completed ? "completed !" : "game over";
    draw_text(fonts[kFontBloody], 160 - text_width(fonts[kFontBloody], title) / 2, 13, title, 1);

    // With one column, players[1] is neither drawn nor paid.
    int columns = game_state.two_players ? 2 : 1;
    for (int i = 0; i < columns; i++) {
        Player& p = players[i];
        int x = i == 0 ? 16 : 176;
        bool no_kills = true;
        for (int k : p.levelKills) no_kills = no_kills && k == 0;
        char name[kPlayerNameBytes + 1] = {};
        std::memcpy(name, p.name, kPlayerNameBytes);
        gradient(x, 50, std::string(no_kills ? "No kills for " : "Kills for ") + name, 144);
        int y = 65;
        for (int type = 0; type < kEnemyTypes; type++) {
            int k = p.levelKills[type];
            if (k <= 0) continue;
            int reward = clamp_to_int(static_cast<int64_t>(enemy_types[type].reward) * k);
            gradient(x, y, kill_line(k, type), 144);
            gradient(x + 87, y, "+" + std::to_string(reward), 64);
            y += 8;
        }
        // Must run before the lines below, which show totalKills and cash with this level already
        // included.
        pay_level_results(p, bonus);
        gradient(x, 130, "Total kills:", 64);
        gradient(x + 60, 130, std::to_string(p.totalKills), 144);
        gradient(x, 140, "Accuracy:", 64);
        gradient(x + 60, 140, std::to_string(accuracy_percent(p.shotsFired, p.shotsHit)) + "%",
                 144);
        gradient(x, 150, "Cash:", 64);
        gradient(x + 60, 150, std::to_string(p.cash), 144);
    }
    gradient(16, 170, "Time limit:", 64);
    gradient(71, 170, format_time(allowed_time(info.time_limit)), 113);
    gradient(96, 170, "Your time:", 64);
    gradient(151, 170, format_time(game_state.elapsed_seconds), 113);
    gradient(176, 170, "Time bonus:", 64);
    gradient(231, 170, std::to_string(bonus), 144);
    // Once the game has ended, Esc closes the page like any other key, without the question.
    finish_page(!game_state.game_ended);
}

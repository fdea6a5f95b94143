/*
 * Runs a level from its first frame to its end. play_level() resets the level's state and enters a
 * polling loop, which runs one frame when tick_count is not zero and idles otherwise. A frame is
 * the table kSteps run in order, so simulation stages and drawing passes interleave, and moving an
 * entry changes what is drawn over what and which state a stage sees. The steps take no arguments:
 * they share game_state, frame_loop, the players and screen_buffer. The loop stops on game_ended,
 * on every player being out, or when the mission-complete text has run its course.
 */
#include "game/frame/frame_loop.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/screen.h"
#include "game/frame/frame_clock.h"
#include "game/graphics/draw.h"
#include "game/graphics/figures.h"
#include "game/graphics/image/screenshot.h"
#include "game/graphics/lighting.h"
#include "game/graphics/map_draw.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/world/angles.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/emitters.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/player_input.h"
#include "game/world/recording.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"
#include "platform/platform.h"

FrameLoopState frame_loop;

void reset_frame_loop() {
    // This also drops the before_frame hook and turns quit_prompt_in_frame and records_frames back
    // on, so a session or replay must set its choices again afterwards.
    frame_loop = FrameLoopState{};
    reset_frame_phases();
}

namespace {

// The frame at which both radii in draw_mission_complete() reach zero, so the level ends as the
// text comes to rest. Change it together with the factors there.
constexpr int kMissionEndFrame = 300;
constexpr int kNoticeSeconds = 3;
constexpr int kSavedNoticeSeconds = 2;
constexpr int kFailedNoticeColour = 48;  // the game palette's red ramp
constexpr int kSavedNoticeColour = 1;    // the white ramp of the in-game texts
constexpr const char* kQuitPrompt = "REALLY WANNA QUIT ? (y)";

constexpr const char* kPausedText = "paused";

// A line of text on a black strip across the middle of the picture, shown at once.
void show_prompt(const char* text) {
    const int w = text_width(fonts[kFontSmall], text);
    const int h = w / 2;
    const int x0 = 160 - h;
    // The strip leaves two pixels around the text: a width of 100 gives h 50, x0 110 and columns
    // 108 to 211. The test on x keeps a text wider than the screen from blackening pixels of the
    // neighbouring rows.
    for (int y = 94; y <= 105; ++y)
        for (int x = x0 - 2; x < x0 - 2 + 2 * h + 4; ++x)
            if (x >= 0 && x < kScreenWidth) screen_buffer[y * kScreenWidth + x] = 0;
    draw_text_gradient(fonts[kFontSmall], x0, 96, text, 1);
    present_screen();
}

void quit_prompt() {
    show_prompt(kQuitPrompt);
    flush();
    const uint32_t t0 = get_ticks();
    if (read_char() == 'y') quit_level();
    // The start moves forward by the wait, so the prompt costs no level time. With a start of
    // 1000, a prompt open from 3000 to 3500 makes it 1500, and the level's age is 2000 both before
    // and after.
    game_state.level_start_ticks += get_ticks() - t0;
}

// The Pause key, or the player leaving the window, holds the level until the key is pressed
// again and the player is back; the time in between is not the level's.
void pause_play() {
    const uint32_t t0 = get_ticks();
    bool held_by_key = pause_pressed != 0;
    // The press that opened the pause is used up here; left set, it would be read by the loop
    // below as the second press and end the pause at once.
    pause_pressed = 0;
    show_prompt(kPausedText);
    while (held_by_key || platform_window_left()) {
        idle();
        if (pause_pressed) {
            pause_pressed = 0;
            // A pause begun by leaving the window has held_by_key false and ends on return.
            // Pressing Pause meanwhile sets the flag, and the level then stays held until another
            // press even with the player back.
            held_by_key = !held_by_key;
        }
    }
    flush();
    game_state.level_start_ticks += get_ticks() - t0;
    // Ticks counted during the pause are dropped, so the next frame waits for a fresh one.
    tick_count = 0;
}

void draw_number(int x, int y, int value, int colour) {
    // Sixteen bytes hold any 32-bit value: the longest, -2147483648, takes eleven characters and
    // the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    draw_text_gradient(fonts[kFontSmall], x, y, text, colour);
}

// Turns a world position into a screen position by taking off the camera. With two players the
// light goes into both halves, each by its own camera, since a shot may be in sight of either.
// World x 500 with the second camera at 420 lands at 80 + 160 = 240.
void stamp_muzzle(int mx, int my, int shoot_anim) {
    const int offset = 2 - shoot_anim;
    if (!game_state.two_players) {
        stamp_light(light_tables[0], mx - players[0].camX, my - players[0].camY, 3, offset,
                    kViewWhole);
        return;
    }
    stamp_light(light_tables[0], mx - players[0].camX, my - players[0].camY, 3, offset, kViewLeft);
    stamp_light(light_tables[0], mx - players[1].camX + kHalfScreenWidth, my - players[1].camY, 3,
                offset, kViewRight);
}

int enemies_in_play() {
    // Holds the count within the enemies array, so a caller may loop up to it without a check of
    // its own.
    return enemy_count < 0 ? 0 : (enemy_count > kMaxEnemies ? kMaxEnemies : enemy_count);
}

}  // namespace

// Both fields matter to run_game(): game_ended stops its loop over the levels, and the Quit
// outcome keeps it from marking the level as completed.
void quit_level() {
    game_state.game_ended = true;
    game_state.outcome = LevelOutcome::Quit;
}

void handle_frame_keys() {
    if (KeyState[kKeyEsc] && frame_loop.quit_prompt_in_frame) quit_prompt();
    run_frame_stage(FrameStage::Controls);
    if (KeyState[kKeySpace]) {
        frame_loop.show_map ^= 1;
        // Clearing the key makes one press one toggle; left set, it would flip the map again at
        // the next frame.
        KeyState[kKeySpace] = 0;
    }
    if (KeyState[kKeyF]) {
        frame_loop.show_fps ^= 1;
        KeyState[kKeyF] = 0;
    }
    // Counted down before the F12 test, so a notice set in this frame keeps its full length. At 70
    // frames a second a saved shot shows for 140 frames and a failed one for 210.
    if (frame_loop.notice_frames > 0) --frame_loop.notice_frames;
    if (KeyState[kKeyF12]) {
        // The notice of an earlier shot is ours, not the play's: the shot is taken without it.
        if (frame_loop.notice_shown)
            std::memcpy(video_memory() + kNoticeTop * kScreenWidth, frame_loop.under_notice,
                        sizeof frame_loop.under_notice);
        std::string saved;
        // An empty result means success, with the place in saved; otherwise the result is itself
        // the line to show.
        const std::string failed = take_screenshot(&saved);
        // A shot that worked says where it went, briefly; one that failed stays longer, in red.
        frame_loop.notice = failed.empty() ? saved + " saved" : failed;
        frame_loop.notice_colour = failed.empty() ? kSavedNoticeColour : kFailedNoticeColour;
        frame_loop.notice_frames =
            (failed.empty() ? kSavedNoticeSeconds : kNoticeSeconds) * command_line.frame_rate;
        KeyState[kKeyF12] = 0;
    }
}

void add_muzzle_lights() {
    for (int i = 0; i < players_in_play(); ++i) {
        const Player& p = players[i];
        // The range test must come first, because p.weapon indexes weapon_types.
        if (p.weapon < 0 || p.weapon >= kWeaponCount || !weapon_types[p.weapon].isGun ||
            p.shootAnim == 0)
            continue;
        const int a = wrap_angle(p.dirAngle);
        // b is a quarter turn from the facing direction, so the light sits 10 pixels ahead of the
        // figure and 6 to its side. Facing 0 gives ox -6 and oy 10, hence the point (x + 8, y +
        // 23).
        const int b = (a + 270) % 360;
        const int ox = static_cast<int>(6.0f * sin_deg(b) + 10.0f * sin_deg(a));
        const int oy = static_cast<int>(6.0f * cos_deg(b) + 10.0f * cos_deg(a));
        stamp_muzzle(static_cast<int>(p.x + 14 + ox), static_cast<int>(p.y + 13 + oy), p.shootAnim);
    }
    for (int i = 0; i < enemies_in_play(); ++i) {
        const Enemy& e = enemies[i];
        if (e.dead || e.shootAnim == 0) continue;
        // Enemies face one of 32 directions, 11.25 degrees apart, with the fraction cut off: index
        // 1 gives 11 and 281, index 8 gives 90 and 0. Their light is 3 pixels to the side where a
        // player's is 6.
        const int a = static_cast<int>(static_cast<float>(e.dirIndex) * 11.25f);
        const int b = static_cast<int>(static_cast<float>(e.dirIndex) * 11.25f + 270.0f) % 360;
        const int ox = static_cast<int>(3.0f * sin_deg(b) + 10.0f * sin_deg(a));
        const int oy = static_cast<int>(3.0f * cos_deg(b) + 10.0f * cos_deg(a));
        stamp_muzzle(static_cast<int>(e.x + 14 + ox), static_cast<int>(e.y + 13 + oy), e.shootAnim);
    }
}

void draw_item_labels() {
    for (int i = 0; i < kMaxItems; ++i) {
        const Item& it = items[i];
        if (it.active == 1 && it.flyDistance > 0) {
            char text[kItemTextBytes + 1];
            // The item's text may fill its field with no terminator, so it is copied into a buffer
            // one byte longer and ended there. textX and textY are used as screen positions, with
            // no camera taken off.
            std::memcpy(text, it.text, kItemTextBytes);
            text[kItemTextBytes] = 0;
            draw_text_gradient(fonts[kFontSmall], static_cast<int>(it.textX),
                               static_cast<int>(it.textY), text, 32);
        }
    }
}

void draw_weapon_hud() {
    const int n = game_state.two_players ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const Player& p = players[i];
        if (p.weapon < 0 || p.weapon >= kWeaponCount) continue;
        const int x = i == 0 ? 3 : 163;
        draw_text_gradient(fonts[kFontSmall], x, 185, weapon_types[p.weapon].name, 1);
        if (p.weapon > 0) {
            const int slot = weapon_bullet(p.weapon).ammoSlot;
            // The number shown is whole packs, not rounds: 25 rounds in packs of 10 show as 2.
            // Weapon 0 gets no number, and a slot outside the ammunition table is passed over.
            if (slot >= 0 && slot < kAmmoSlots)
                draw_number(x, 177, p.ammo[slot] / ammo_pack[slot], 112);
        }
    }
}

namespace {

// The mission-complete text spirals in to rest at (115, 100).
void draw_mission_complete() {
    const int k = game_state.mission_complete_frames;
    if (k == 0) return;
    // The angle advances 5 degrees a frame while the radii shrink in a straight line from 160 and
    // 100 to zero. At frame 150 the angle is 750 % 360 = 30 and the radii are 80 and 50.
    const int i = (5 * k) % 360;
    const int x =
        static_cast<int>(115.0f + (160.0f - 0.53333336f * static_cast<float>(k)) * sine_table[i]);
    const int y =
        static_cast<int>(100.0f + (100.0f - 0.33333334f * static_cast<float>(k)) * cosine_table[i]);
    draw_text_gradient(fonts[kFontSmall], x, y, "MISSION COMPLETED", 48);
}

void draw_level_clock() {
    const GameState& g = game_state;
    if (g.deathmatch) return;
    const std::string time = format_time(g.elapsed_seconds);
    // The clock turns red once the time is more than a tenth over the limit: with a limit of 100
    // seconds, 110 is still white and 111 is red.
    const bool overdue = static_cast<float>(g.elapsed_seconds) >
                         1.1f * static_cast<float>(level.level_info.time_limit);
    draw_text_gradient(fonts[kFontSmall], 151, 10, time.c_str(), overdue ? 48 : 1);
}

void draw_head_up() {
    GameState& g = game_state;
    draw_hurt_flash();
    if (frame_loop.show_map) draw_level_map();
    draw_item_labels();
    if (frame_loop.show_fps) {
        draw_number(151, 20, frame_loop.fps, 144);
        draw_number(151, 30, frame_loop.spins_per_frame, 112);
    }
    if (g.deathmatch) {
        draw_number(3, 3, players[0].frags, 48);
        char text[16];
        std::snprintf(text, sizeof text, "%d", players[1].frags);
        draw_text_gradient(fonts[kFontSmall], 317 - text_width(fonts[kFontSmall], text), 3, text,
                           144);
    }
    draw_weapon_hud();
    draw_energy_bars();
    draw_mission_complete();
    draw_level_clock();
    // The notice comes after the other texts, and the rows beneath it are kept just before it is
    // drawn. handle_frame_keys() puts them back on the display before the next shot, so the copy
    // must hold the finished picture.
    frame_loop.notice_shown = frame_loop.notice_frames > 0;
    if (frame_loop.notice_shown) {
        std::memcpy(frame_loop.under_notice, screen_buffer + kNoticeTop * kScreenWidth,
                    sizeof frame_loop.under_notice);
        const Font& small = fonts[kFontSmall];
        draw_text_gradient(small, 160 - text_width(small, frame_loop.notice.c_str()) / 2,
                           kNoticeTop, frame_loop.notice.c_str(), frame_loop.notice_colour);
    }
}

void show_picture() {
    GameState& g = game_state;
    // play_level() sets the flag, so the level's first picture fades in and later ones are simply
    // presented. Clearing it also lets the level loop accept a pause.
    if (g.fade_in_pending) {
        wave_in(screen_buffer, palette);
        g.fade_in_pending = false;
    }
    present_screen();
}

// The stage is a template argument so that each use is a plain function without parameters, as
// FrameStep::run requires.
template <FrameStage stage>
void stage_step() {
    run_frame_stage(stage);
}

// 1-2: the keys and the world; 3-11: the floor and what lies on it, up to the muzzle lights;
// 12-14: the enemies and the players above them; 15-19: the walls, their shadows, the effects
// above and the level's lights; 20-22: the aiming lines and the darkness; 23-24: the head-up
// display; 25: the picture goes out; 26: the world after it.
constexpr FrameStep kSteps[] = {
    {"keys", FrameStepKind::Simulation, handle_frame_keys},
    {"world", FrameStepKind::Simulation, stage_step<FrameStage::World>},
    {"floor", FrameStepKind::Drawing, draw_floor_pass},
    {"after floor", FrameStepKind::Simulation, stage_step<FrameStage::AfterFloor>},
    {"players below", FrameStepKind::Drawing, [] { draw_players_pass(0); }},
    {"effects below", FrameStepKind::Drawing, [] { draw_effects_pass(0); }},
    {"body parts", FrameStepKind::Drawing, draw_body_parts_pass},
    {"figure shadows", FrameStepKind::Drawing,
     [] {
         // The option is tested inside the step, so the step stays in the table when switched off
         // and the table keeps its fixed length and order.
         if (options.shadows) draw_figure_shadows_pass();
     }},
    {"items", FrameStepKind::Drawing, draw_items_pass},
    {"projectiles", FrameStepKind::Drawing, draw_projectiles_pass},
    {"muzzle lights", FrameStepKind::Drawing,
     [] {
         if (options.lights) add_muzzle_lights();
     }},
    {"before enemies", FrameStepKind::Simulation, stage_step<FrameStage::BeforeEnemies>},
    {"enemies", FrameStepKind::Drawing, draw_enemies_pass},
    {"players above", FrameStepKind::Drawing, [] { draw_players_pass(1); }},
    {"before walls", FrameStepKind::Simulation, stage_step<FrameStage::BeforeWalls>},
    {"walls", FrameStepKind::Drawing, draw_wall_pass},
    {"wall shadows", FrameStepKind::Drawing,
     [] {
         if (options.shadows) draw_wall_shadow_pass();
     }},
    {"effects above", FrameStepKind::Drawing, [] { draw_effects_pass(1); }},
    {"level lights", FrameStepKind::Drawing,
     [] {
         if (options.lights) draw_level_lights();
     }},
    {"before aim lines", FrameStepKind::Simulation, stage_step<FrameStage::BeforeAimLines>},
    {"aim lines", FrameStepKind::Drawing, draw_aim_lines_pass},
    {"darkness", FrameStepKind::Drawing,
     [] {
         if (options.darkness) draw_darkness_pass();
     }},
    {"before head-up", FrameStepKind::Simulation, stage_step<FrameStage::BeforeHeadUp>},
    {"head-up", FrameStepKind::Drawing, draw_head_up},
    {"present", FrameStepKind::Drawing, show_picture},
    {"after present", FrameStepKind::Simulation, stage_step<FrameStage::AfterPresent>},
};
static_assert(std::size(kSteps) == kFrameStepCount, "a step added or gone: say so in frame_loop.h");

}  // namespace

// The span points at a constant table that lives as long as the program, so callers may keep it.
std::span<const FrameStep> frame_steps() { return kSteps; }

void run_frame() {
    for (const FrameStep& step : kSteps) step.run();
}

namespace {

// One frame when the clock has ticked; false when a replay has no frame left for the level.
bool run_ticked_frame(int* spins, int* frames) {
    frame_loop.spin_ring[frame_loop.ring_index] = *spins;
    frame_loop.ring_index = (frame_loop.ring_index + 1) % 5;
    *spins = 0;
    // Ticks that piled up during a slow frame are dropped rather than caught up: with three
    // waiting, one frame runs and the game slows down instead of jumping ahead.
    tick_count = 0;
    // The hook runs before the frame because it may set the inputs the frame will use. When it
    // refuses, nothing is drawn, recorded or counted.
    if (frame_loop.before_frame && !frame_loop.before_frame()) return false;
    run_frame();
    if (frame_loop.records_frames) record_frame(frame_inputs);
    // The index returns to 0 after every fifth frame, when the ring is full of new counts: 4, 6,
    // 5, 7 and 3 average to 5.
    if (frame_loop.ring_index == 0) {
        int sum = 0;
        for (int s : frame_loop.spin_ring) sum += s;
        frame_loop.spins_per_frame = sum / 5;
    }
    *frames += 1;
    return true;
}

void run_level_loop() {
    GameState& g = game_state;
    int spins = 0;
    int frames = 0;
    uint32_t sample_start = get_ticks();
    while (!g.game_ended && g.mission_complete_frames < kMissionEndFrame) {
        const uint32_t now = get_ticks();
        // get_ticks() counts hundredths of a second, hence the factors 0.01 and 100. The window
        // closes at 201 ticks or later, and 140 frames in 201 ticks give 69.
        if (0.01 * now - 0.01 * sample_start > 2.0) {
            frame_loop.fps = static_cast<int>(static_cast<double>(frames) /
                                              static_cast<double>(now - sample_start) * 100.0);
            sample_start = now;
            frames = 0;
        }
        spins += 1;
        // Not before the first frame has faded the picture in: there is nothing to hold yet.
        if ((pause_pressed || platform_window_left()) && !g.fade_in_pending) pause_play();
        if (tick_count != 0 && !run_ticked_frame(&spins, &frames)) {
            g.game_ended = true;
            break;
        }
        // Defeat leaves the loop without setting game_ended, so play_level() does not record it as
        // the player quitting.
        if (g.outcome == LevelOutcome::AllOut) break;
        // Every turn, even when frames are slower than the clock: input and the window live in
        // idle(). The clock read above is for the frame rate only: the turn waits for a tick.
        if (!g.game_ended && g.mission_complete_frames < kMissionEndFrame) idle_for_timer();
    }
}

}  // namespace

// Expects the level to be loaded and populated. game_ended is not cleared here: run_game() does it
// before the first level, and with it still set the loop would run no frame.
void play_level() {
    GameState& g = game_state;
    g.level_start_ticks = get_ticks();
    g.fade_in_pending = true;
    pause_pressed = 0;  // a press in the menus was not meant for the level
    frame_loop.spins_per_frame = 0;
    start_frame_phases();
    g.outcome = LevelOutcome::Playing;
    g.mission_complete_frames = 0;
    // Starting the ring at 0 makes the first average cover five frames of this level.
    frame_loop.ring_index = 0;
    // In play the first pad's d-pad and buttons are the player's, not the menus' arrows.
    set_pad_menu_keys(false);
    run_level_loop();
    set_pad_menu_keys(true);
    // Only the quit prompt ends the game inside the level loop.
    if (frame_loop.records_frames) record_level_end(g.game_ended);
}

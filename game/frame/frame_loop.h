// The level loop: one frame per tick of the frame clock, the fixed order of a frame's steps, the
// keys the frame itself handles, muzzle-flash lights and the head-up texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/core/screen_geometry.h"

// The screenshot's notice: its top row on the screen, and the rows of the small font.
constexpr int kNoticeTop = 40;
constexpr int kNoticeRows = 8;

struct FrameLoopState {
    int show_map = 0;         // Space toggles; kept between levels
    int show_fps = 0;         // F toggles; kept between levels
    int fps = 0;              // frames per second, measured over windows of just over 2 s
    int spins_per_frame = 0;  // idle polls per frame, averaged over five frames
    int spin_ring[5] = {};
    int ring_index = 0;
    std::string notice;  // the screenshot says over the play where it went, or that it failed
    int notice_colour = 0;
    int notice_frames = 0;
    // The rows the notice covers, as the frame on display had them before it was drawn: a shot
    // taken while the notice shows is of the play alone.
    uint8_t under_notice[kScreenWidth * kNoticeRows] = {};
    bool notice_shown = false;
    // Esc held at a frame asks "really quit" there and then. A session, where both machines must
    // end at the same frame, turns it off and asks its own way.
    bool quit_prompt_in_frame = true;
    // Asked before each frame of play_level (a replay's: it sets the frame's inputs); false ends
    // the level there, as a quit does.
    bool (*before_frame)() = nullptr;
    // With --record, play_level records each frame's inputs and the level's end. A session,
    // which runs frames on guessed inputs, turns it off and records its confirmed frames itself.
    bool records_frames = true;
};

extern FrameLoopState frame_loop;

// Everything above and the frame phases back to their program-start values (tests).
void reset_frame_loop();

// Plays the prepared level until it is completed, every player is out, or the player quits.
void play_level();
// A frame is this list of steps run in order: the world's stages and the drawing passes between
// them. The benchmark times each step by name.
enum class FrameStepKind { Simulation, Drawing };
struct FrameStep {
    const char* name;
    FrameStepKind kind;
    void (*run)();
};
// Eight world stages (the keys step runs the first) and eighteen drawing passes.
constexpr size_t kFrameStepCount = 26;
std::span<const FrameStep> frame_steps();
// One frame: every step of frame_steps() in order.
void run_frame();
// What answering the quit prompt does: the frame goes on, and the level and the game end after it.
void quit_level();
// The quit prompt, the players' controls, the map and frame-rate toggles and the screenshot key.
void handle_frame_keys();
// A light at the muzzle of every figure whose firing animation runs (lights option).
void add_muzzle_lights();
// Names of the crates that fly up when picked.
void draw_item_labels();
// Weapon name and ammunition count of each player.
void draw_weapon_hud();

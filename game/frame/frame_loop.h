// The level loop: one frame per tick of the frame clock, the fixed order of a frame's steps, the
// keys the frame itself handles, muzzle-flash lights and the head-up texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct FrameLoopState {
    int show_map = 0;         // Space toggles; kept between levels
    int show_fps = 0;         // F toggles; kept between levels
    int fps = 0;              // frames per second, measured over windows of just over 2 s
    int spins_per_frame = 0;  // idle polls per frame, averaged over five frames
    int spin_ring[5] = {};
    int ring_index = 0;
    std::string notice;  // a screenshot that failed says so over the play for a while
    int notice_frames = 0;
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
// The quit prompt, the players' controls, the map and frame-rate toggles and the screenshot key.
void handle_frame_keys();
// A light at the muzzle of every figure whose firing animation runs (lights option).
void add_muzzle_lights();
// Names of the crates that fly up when picked.
void draw_item_labels();
// Weapon name and ammunition count of each player.
void draw_weapon_hud();

// The simulation steps of a game frame: the one list of them, in the frame loop's order. The frame
// loop runs the stages between its drawing passes; tests and benchmarks run the same stages with
// nothing drawn (simulate_frame).
#pragma once

// Counters that pace the world's animation frame by frame.
struct FramePhases {
    int light_phase = 0;   // 0..359, +2 per frame: flicker of the level's lights
    int effect_phase = 0;  // 0..359, +1 per frame: paces the puff emitters
    int aim_counter = 0;   // frames the aiming lines were drawn: makes their dots crawl
    int level_frame = 0;   // frames of the level simulated so far: the number of the next one
};
extern FramePhases frame_phases;

// How the level clock runs. False: the wall clock since the level began, less the pauses (a game
// on one machine). True: the level's frames at the frame rate, so that every machine playing the
// game, and every replay of it, shows and pays the same time.
extern bool level_clock_counts_frames;

// The stages of a frame, in order. Each runs just before the drawing pass its name gives (or
// after the picture went out), so what a pass reads is what the frame has made of the world.
enum class FrameStage {
    Controls,        // the local players' inputs read, the players' controls (in the frame keys)
    World,           // knock-back, burning, projectiles, lesser objects, cameras, sight, enemies
    AfterFloor,      // reload counters, animations
    BeforeEnemies,   // every enemy's sprite direction from its angle
    BeforeWalls,     // the puff emitters
    BeforeAimLines,  // the aiming lines' crawl
    BeforeHeadUp,    // the hurt flash, the mission-complete count, the level clock
    AfterPresent,    // the effects move, the game-over test, the phases advance
};
constexpr FrameStage kFrameStages[] = {
    FrameStage::Controls,      FrameStage::World,        FrameStage::AfterFloor,
    FrameStage::BeforeEnemies, FrameStage::BeforeWalls,  FrameStage::BeforeAimLines,
    FrameStage::BeforeHeadUp,  FrameStage::AfterPresent,
};

void run_frame_stage(FrameStage stage);
// In a campaign with every player out: the level ends as LevelOutcome::AllOut and its clock shows
// the game-over time. True then. Each frame ends with it, and the game flow asks it once more when
// the level is left.
bool test_game_over();
// Every stage in order, with nothing drawn: one frame of the simulation, driven by frame_inputs.
void simulate_frame();
// Back to the start of a level: the light and effect phases and the level's frame count (the aim
// counter runs on); no frame of the new level has played its sounds.
void start_frame_phases();
// Every phase back to its program-start value (tests).
void reset_frame_phases();

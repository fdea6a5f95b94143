// Renders modules through libopenmpt, the independent player the generated music is checked with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rendered {
    bool loaded = false;
    std::string log;         // everything libopenmpt reported while loading
    double duration = 0.0;   // seconds until the song loops
    size_t pass_frames = 0;  // frames of one pass at the render rate: where the loop begins
    int channels = 0;
    std::vector<float> left;  // mono sum would hide panning faults: both sides are kept
    std::vector<float> right;
};

// The score as libopenmpt reads it, order by order: each cell as the player formats it (note,
// instrument, volume, effect, parameter), with its instrument and effect apart.
struct ScoreCell {
    std::string text;
    std::string note;    // as formatted, "..." when none
    int instrument = 0;  // 0 = none
    std::string effect;  // the effect letter, "." or empty when none
    int parameter = 0;
};
struct Score {
    std::vector<std::string> sample_names;
    std::vector<std::vector<std::vector<ScoreCell>>> orders;  // [order][row][channel]
};
Score read_score(const std::vector<uint8_t>& bytes);

// libopenmpt's length of the song up to its loop, in seconds.
double duration_seconds(const std::vector<uint8_t>& bytes);

// Where order `order` begins, in seconds from the start of the song (libopenmpt's reckoning).
double order_start_seconds(const std::vector<uint8_t>& bytes, int order);

// Loads the module and renders `seconds` of it at `rate` Hz, stereo float, looping forever.
Rendered render_module(const std::vector<uint8_t>& bytes, double seconds, int rate = 44100);

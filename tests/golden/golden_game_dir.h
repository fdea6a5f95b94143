// The golden run's own game directory: the test fixture's pictures repainted with patterns that
// show every kind of figure, colour tables that really shade, light and blend, short tones for the
// sound effects and one hand-made campaign level. Nothing here comes from the generator, so new
// art and levels there leave the golden run as it is.
#pragma once

#include <string>

// Writes the whole directory into `dir` (which exists): options.cfg included.
void write_golden_game_dir(const std::string& dir);

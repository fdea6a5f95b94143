// --replay FILE: a recorded game played back instead of the menus, level by level, with the
// recorded inputs, in a window or headless; and the lines that --record and --replay print when
// the program ends.
#pragma once

#include <string>

// Before start-up: reads the recording; false after printing its one-line message.
bool load_replay(const std::string& file);
// After start-up: applies the recorded setup and plays each level. Returns the exit status: 1
// when a level cannot be played or its end differs from the recording (said on the console).
int play_replay();
// --record FILE: records from now on, with the setup of this run and `seed`.
void start_recording_game(const std::string& file, unsigned seed);
// The last lines of a recorded or replayed run ("record: ...", "replay: ..."); a level still
// being recorded is closed first where it stands. Nothing for a run that does neither.
void print_record_and_replay_lines();

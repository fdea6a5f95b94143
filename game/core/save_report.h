// A save that failed (options, screenshots): the player is told on the console and on the screen.
#pragma once

#include <string>

// Prints "QZ: cannot save FILE: REASON" on the console (stderr) and returns the short line the
// screen shows ("FILE not saved: disk full"), at most 40 characters of the small font.
std::string report_failed_save(const std::string& file, int error);

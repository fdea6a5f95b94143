// F12 during play: the picture on display as the next free "screen" + N + ".sci", and beside it
// "screen" + N + ".png" of the same picture, which any image viewer opens.
#pragma once

#include <string>

// Writes screenN.sci and screenN.png for the first N of 0..98 for which neither file exists yet
// (no shot replaces an earlier one, of either kind); when all 99 are taken nothing is written.
// What could not be written is printed on the console; the returned line says so for the screen
// ("" when both files were written, and then `saved_png`, when given, is the PNG's name).
std::string take_screenshot(std::string* saved_png = nullptr);

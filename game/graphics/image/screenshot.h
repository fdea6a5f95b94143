// F12 during play: the picture on display as the next free "screen" + N + ".sci".
#pragma once

// Writes screen0.sci, screen1.sci, ...: the first of screen0..screen98 that does not exist yet;
// when all 99 exist nothing is written (no shot replaces an earlier one).
void take_screenshot();

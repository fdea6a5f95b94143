// The picture the game draws: the mode-13h frame's size and the halves of the split screen.
#pragma once

#include "platform/platform.h"

// One player's view in a two-player game: the left or the right half.
constexpr int kHalfScreenWidth = kScreenWidth / 2;

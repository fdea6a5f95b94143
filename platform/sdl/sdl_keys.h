// The physical keys SDL reports as the PC keyboard's set-1 keys, whatever the desktop's layout.
#pragma once

#include <SDL2/SDL_scancode.h>

#include "platform/scan_codes.h"

// 0 for a key the PC keyboard does not have.
PcKey pc_key_from_sdl(SDL_Scancode scancode);

/*
 * Holds the shared frame and palette pointers, both null at program start.
 */
#include "game/core/screen.h"

uint8_t* screen_buffer = nullptr;
uint8_t* palette = nullptr;

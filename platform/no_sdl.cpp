// Tests and tools link this instead of the SDL backend: the headless backend is the only one.
#include "platform/backend.h"

Backend* make_sdl_backend() { return nullptr; }

#include "game/graphics/image/screenshot.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/graphics/image/image.h"
#include "game/core/screen.h"
#include "platform/platform.h"

void take_screenshot() {
    std::string name;
    for (int i = 0; i <= 98; ++i) {
        std::string candidate = "screen" + std::to_string(i) + ".sci";
        if (FILE* file = dos_fopen(candidate, "rb")) {
            std::fclose(file);
            continue;
        }
        name = candidate;
        break;
    }
    // With all 99 names taken the shot is skipped: an earlier one is never replaced.
    if (name.empty()) return;
    Image image;
    image_init(image);
    if (alloc(image, kScreenWidth, kScreenHeight, 8, 1) != 0) return;
    std::memcpy(image.image, video_memory(), kScreenBytes);
    // The current palette as stored (a shot during a fade keeps its colours); before the start-up
    // buffers exist, the colour registers.
    std::memcpy(image.palette, palette ? palette : vga_dac_registers(), 768);
    save_sci(image, name.c_str());
    image_deinit(image);
}

#include "game/graphics/image/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/core/save_report.h"
#include "game/core/screen.h"
#include "game/graphics/image/image.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace {

constexpr int kScreenshotNames = 99;

bool name_taken(const std::string& name) {
    if (FILE* file = dos_fopen(name, "rb")) {
        std::fclose(file);
        return true;
    }
    return dos_file_exists(name);
}

// The first number whose two files are both free, or -1.
int free_screenshot_number() {
    for (int i = 0; i < kScreenshotNames; ++i) {
        std::string base = "screen" + std::to_string(i);
        if (!name_taken(base + ".sci") && !name_taken(base + ".png")) return i;
    }
    return -1;
}

}  // namespace

std::string take_screenshot(std::string* saved_png) {
    int number = free_screenshot_number();
    if (number < 0) {
        std::fprintf(stderr, "QZ: no screenshot taken: screen0 to screen98 all exist\n");
        return "no free screenshot name";
    }
    std::string base = "screen" + std::to_string(number);
    Image image;
    image_init(image);
    if (alloc(image, kScreenWidth, kScreenHeight, 8, 1) != 0) {
        std::fprintf(stderr, "QZ: no screenshot taken: out of memory\n");
        return "no memory for a screenshot";
    }
    std::memcpy(image.image, video_memory(), kScreenBytes);
    // The current palette as stored (a shot during a fade keeps its colours); before the start-up
    // buffers exist, the colour registers.
    std::memcpy(image.palette, palette ? palette : vga_dac_registers(), 768);
    std::string notice;
    if (save_sci(image, (base + ".sci").c_str()) != 0)
        notice = report_failed_save(base + ".sci", errno);
    std::vector<uint8_t> png =
        encode_png_indexed(kScreenWidth, kScreenHeight, image.image, image.palette);
    errno = ENOMEM;
    if (png.empty() || !dos_write_file(base + ".png", png.data(), png.size())) {
        std::string line = report_failed_save(base + ".png", errno);
        if (notice.empty()) notice = line;
    }
    image_deinit(image);
    if (notice.empty() && saved_png) *saved_png = base + ".png";
    return notice;
}

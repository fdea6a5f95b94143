#include "game/graphics/image/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "game/core/save_report.h"
#include "game/core/screen.h"
#include "game/graphics/image/image.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace {

constexpr int kScreenshotNames = 99;

// Anything at the name keeps its number, even what cannot be read (a FIFO).
bool name_taken(const std::string& name) {
    struct stat info;
    return lstat(dos_path(name).c_str(), &info) == 0;
}

// A shot takes its number by creating its .sci file new, so a second game in the same directory
// saving at the same moment takes the next number and nothing already there is replaced. Empty
// when saved, the screen's line when a file could not be written, none when the number was taken.
std::optional<std::string> save_as(int number, const std::vector<uint8_t>& sci,
                                   const std::vector<uint8_t>& png) {
    const std::string base = "screen" + std::to_string(number);
    if (name_taken(base + ".png")) return std::nullopt;
    std::string notice;
    const bool sci_saved = dos_write_new_file(base + ".sci", sci.data(), sci.size());
    if (!sci_saved) {
        if (errno == EEXIST) return std::nullopt;
        notice = report_failed_save(base + ".sci", errno);
    }
    errno = ENOMEM;
    if (png.empty() || !dos_write_new_file(base + ".png", png.data(), png.size())) {
        if (errno == EEXIST && sci_saved) {
            // A .png came between the look and the write: the number is not free after all.
            std::remove(dos_path(base + ".sci").c_str());
            return std::nullopt;
        }
        std::string line = report_failed_save(base + ".png", errno);
        if (notice.empty()) notice = line;
    }
    return notice;
}

}  // namespace

std::string take_screenshot(std::string* saved_png) {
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
    const std::vector<uint8_t> sci = encode_sci(image);
    const std::vector<uint8_t> png =
        encode_png_indexed(kScreenWidth, kScreenHeight, image.image, image.palette);
    image_deinit(image);
    for (int number = 0; number < kScreenshotNames; ++number) {
        std::optional<std::string> notice = save_as(number, sci, png);
        if (!notice) continue;
        if (notice->empty() && saved_png) *saved_png = "screen" + std::to_string(number) + ".png";
        return *notice;
    }
    std::fprintf(stderr, "QZ: no screenshot taken: screen0 to screen98 all exist\n");
    return "no free screenshot name";
}

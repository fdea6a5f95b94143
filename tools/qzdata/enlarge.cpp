// qz-enlarge FACTOR IN.png OUT.png: the picture with every pixel a FACTOR x FACTOR square, for the
// build's screenshot of the game (320x200 is too small for a software centre to show).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos_files.h"
#include "platform/png_reader.h"
#include "platform/png_writer.h"

int main(int argc, char** argv) {
    const int factor = argc == 4 ? std::atoi(argv[1]) : 0;
    if (factor < 1 || factor > 8) {
        std::fprintf(stderr, "usage: qz-enlarge FACTOR(1..8) IN.png OUT.png\n");
        return 2;
    }
    RgbaPicture picture;
    if (!read_png_rgba(argv[2], &picture)) {
        std::fprintf(stderr, "qz-enlarge: %s is no PNG picture\n", argv[2]);
        return 1;
    }
    const RgbaPicture big = enlarge_picture(picture, factor);
    std::vector<uint8_t> rgb(big.rgba.size() / 4 * 3);
    for (size_t i = 0, j = 0; i < big.rgba.size(); i += 4, j += 3)
        for (int c = 0; c < 3; ++c) rgb[j + c] = big.rgba[i + c];
    const std::vector<uint8_t> png = encode_png_rgb(big.width, big.height, rgb.data());
    if (png.empty() || !write_file_whole(argv[3], png.data(), png.size())) {
        std::fprintf(stderr, "qz-enlarge: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

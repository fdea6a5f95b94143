// qzdata [--preview] [--icons ICON_DIR] DIR: writes the whole game directory, the same bytes on
// every run, except an options.cfg that is already there: that one is the player's.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/qzdata/generators.h"

int main(int argc, char** argv) {
    bool preview = false;
    std::string dir, icon_dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0) {
            preview = true;
        } else if (std::strcmp(argv[i], "--icons") == 0 && i + 1 < argc) {
            icon_dir = argv[++i];
        } else if (dir.empty() && argv[i][0] != '-') {
            dir = argv[i];
        } else {
            // An unknown option, a second directory or an --icons with nothing after it ends up
            // here. Clearing dir leads to the usage message below, and the break matters: a later
            // plain argument would otherwise fill dir again.
            dir.clear();
            break;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: qzdata [--preview] [--icons ICON_DIR] DIR\n");
        // Status 2 marks wrong usage, so a caller can tell it from a run that failed, which
        // returns 1.
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "qzdata: cannot create %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return 1;
    }
    // The chain stops at the first generator that returns false, and the previews and icons below
    // are then skipped too.
    bool ok = generate_pictures(dir) && generate_fonts(dir) && generate_palette_tables(dir) &&
              generate_key_table(dir) && generate_options(dir) && generate_levels(dir) &&
              generate_samples(dir) && generate_music(dir);
    if (ok && preview) {
        std::filesystem::create_directories(dir + "/preview", error);
        ok = !error && write_picture_previews(dir) && write_level_previews(dir);
    }
    if (ok && !icon_dir.empty()) ok = generate_icons(icon_dir);
    return ok ? 0 : 1;
}

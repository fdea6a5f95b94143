// The parts of the game directory, each written by its own generator. Each returns false after a
// one-line message on stderr when it cannot write its files. `dir` exists when they are called.
#pragma once

#include <string>

bool generate_pictures(const std::string& dir);        // kvps/*.kvp
bool generate_fonts(const std::string& dir);           // fnts/*.fnt
bool generate_palette_tables(const std::string& dir);  // palette.tab
bool generate_key_table(const std::string& dir);       // keys.tab
bool generate_options(const std::string& dir);         // options.cfg, unless one is there
bool generate_levels(const std::string& dir);          // levs/
bool generate_samples(const std::string& dir);         // wavs/*.wav
bool generate_music(const std::string& dir);           // music/*.s3m

// With --preview: PNGs of every picture and every level map under dir/preview/.
bool write_picture_previews(const std::string& dir);
bool write_level_previews(const std::string& dir);

// With --icons ICON_DIR: the desktop icons, ICON_DIR/hicolor/NxN/apps/qz.png.
bool generate_icons(const std::string& icon_dir);

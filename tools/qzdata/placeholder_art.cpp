// Placeholder until the art generator lands; its owner deletes this file.
#include "tools/qzdata/generators.h"
bool generate_pictures(const std::string&) { return true; }
bool generate_fonts(const std::string&) { return true; }
bool generate_palette_tables(const std::string&) { return true; }
bool write_picture_previews(const std::string&) { return true; }

// Placeholder until the levels generator lands; its owner deletes this file.
#include "tools/qzdata/generators.h"
bool generate_key_table(const std::string&) { return true; }
bool generate_options(const std::string&) { return true; }
bool generate_levels(const std::string&) { return true; }
bool write_level_previews(const std::string&) { return true; }

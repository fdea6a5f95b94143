// Placeholder until the sound generator lands; its owner deletes this file.
#include "tools/qzdata/generators.h"
bool generate_samples(const std::string&) { return true; }
bool generate_music(const std::string&) { return true; }

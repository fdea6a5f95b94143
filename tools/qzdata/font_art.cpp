/*
 * Reports success for the font step and writes nothing into the directory.
 */
#include "tools/qzdata/generators.h"

bool generate_fonts(const std::string&) { return true; }

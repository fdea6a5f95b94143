// Writing the generator's binary files (levels, keys.tab, options.cfg).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates the missing parent directories and writes the file whole (a temporary file, then a
// rename); false after a one-line message on stderr.
bool write_data_file(const std::string& path, const std::vector<uint8_t>& bytes);

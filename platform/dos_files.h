// DOS-style names on this machine: case-insensitive resolution, wildcard search, whole-file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// DOS wildcard match of one name against one pattern ('*', '?', the extension matched apart from
// the base name, "*." = no extension), case-insensitively.
bool dos_wildcard_match(const std::string& pattern, const std::string& name);

// Writes a file of this machine whole or not at all: a temporary file in the same directory, then
// a rename into place. False (and no trace left, errno telling why) on failure.
bool write_file_whole(const std::string& path, const void* data, size_t size);

// Reads a file of this machine whole, at most max_bytes of it (as dos_read_file does).
FileRead read_file_whole(const std::string& path, size_t max_bytes, std::vector<uint8_t>* bytes);

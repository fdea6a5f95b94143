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

// Writes a file of this machine whole or not at all: a temporary file in the same directory,
// created so that nothing already at its name is opened or followed, synced, then renamed into
// place and the directory synced. False (and no trace left, errno telling why) on failure.
bool write_file_whole(const std::string& path, const void* data, size_t size);
// The same for a name that must be new: never replaces a file, false with EEXIST when one is there.
bool write_new_file_whole(const std::string& path, const void* data, size_t size);

// open(2) of a regular file only (flags O_RDONLY or O_RDWR): a FIFO, a device or a directory at the
// name is refused (EINVAL, EISDIR) without waiting for a writer. The descriptor closes at exec.
int open_regular_file(const std::string& path, int flags);

// Reads a regular file of this machine whole, at most max_bytes of it (as dos_read_file does).
FileRead read_file_whole(const std::string& path, size_t max_bytes, std::vector<uint8_t>* bytes);

/*
 * Saves a byte buffer through a sibling file named after the process id, each step running only if
 * the last succeeded; a failure once that file is open deletes it again.
 */
#include "tools/qzdata/level_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

bool write_data_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "keys.tab" has an empty parent, so there is nothing to create.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    if (error) {
        std::fprintf(stderr, "qzdata: cannot create %s: %s\n", parent.c_str(),
                     error.message().c_str());
        return false;
    }
    // Whole or not at all: an interrupted run leaves the old file, never half of a new one.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "qzdata: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here; fclose stands first so
    // that it runs even after a short write.
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        std::filesystem::rename(temporary, path, error);
        ok = !error;
    }
    if (!ok) {
        std::fprintf(stderr, "qzdata: cannot write %s\n", path.c_str());
        std::filesystem::remove(temporary, error);
    }
    return ok;
}

/*
 * Enters a new temporary directory on construction, then returns to the previous one on
 * destruction.
 */
#include "tests/sound/sound_test_dir.h"

#include <unistd.h>

#include <cstdlib>

SoundTestDir::SoundTestDir() {
    previous_ = std::filesystem::current_path();
    // mkdtemp overwrites the six X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "qz_sound_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
    std::filesystem::current_path(path_);
}

SoundTestDir::~SoundTestDir() {
    std::filesystem::current_path(previous_);
    // QZ_KEEP_TEST_DIR=1 leaves the files for a look (the recorded mixes, the written configs).
    const char* keep = std::getenv("QZ_KEEP_TEST_DIR");
    if (keep && *keep) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

/*
 * Finds the game directory and loads its episodes into memory. read_episodes lists the directories
 * under levs, puts them in play order and reads their numbered files through read_level; the first
 * file that does not load ends the whole call.
 */
#include "bench/playtest_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace fs = std::filesystem;

namespace {

// The file read as the game's loader reads it, without putting it in play.
bool read_level(const std::string& path, LevelFile* out, std::string* error) {
    std::vector<uint8_t> data;
    if (read_file_whole(path, kMaxLevelFileBytes, &data) == FileRead::kMissing) {
        *error = "cannot be read";
        return false;
    }
    return decode_level(data.data(), data.size(), out, error);
}

}  // namespace

std::string find_game_dir(const std::string& given) {
    if (!given.empty()) return given;
    for (const char* c : {"build/data", "build/game", "data", "game"})
        if (fs::exists(fs::path(c) / "levs")) return c;
    return "";
}

bool read_episodes(const std::string& dir, std::vector<Episode>* out) {
    std::vector<std::string> names;
    // directory_iterator throws when dir has no levs, and gives its entries in no set order, hence
    // the sort.
    for (const auto& entry : fs::directory_iterator(dir + "/levs"))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    const std::vector<std::string> order = {"harbour", "outpost", "uptown"};
    // A name outside the list ranks 3, after uptown at 2, and such names sort by alphabet.
    auto rank = [&](const std::string& e) {
        return std::find(order.begin(), order.end(), e) - order.begin();
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    for (const std::string& name : names) {
        Episode episode{name, {}};
        for (int n = 1;; ++n) {
            const std::string path = dir + "/levs/" + name + "/level" + std::to_string(n) + ".lev";
            // The numbering must have no gap: with level1, level2 and level4, loading stops at 3.
            // Without level1.lev the episode is still added, with no levels.
            if (!fs::exists(path)) break;
            LevelFile file;
            std::string error;
            if (!read_level(path, &file, &error)) {
                std::fprintf(stderr, "qz-playtest: %s: %s\n", path.c_str(), error.c_str());
                return false;
            }
            episode.levels.push_back(std::move(file));
        }
        out->push_back(std::move(episode));
    }
    return true;
}

#include "bench/playtest_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool read_level(const std::string& path, LevelFile* out) {
    if (!load_level(path.c_str())) return false;
    LevelFile& f = *out;
    f.version = level.level_version;
    f.width = level.map_width;
    f.height = level.map_height;
    f.blocks = level.blocks;
    for (int s = 0; s < 2; ++s) {
        f.start_x[s] = level.start_x[s];
        f.start_y[s] = level.start_y[s];
    }
    f.info = level.level_info;
    f.campaign = level.campaign_items;
    f.deathmatch = level.deathmatch_items;
    return true;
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
    for (const auto& entry : fs::directory_iterator(dir + "/levs"))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    const std::vector<std::string> order = {"harbour", "outpost", "uptown"};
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
            if (!fs::exists(path)) break;
            LevelFile file;
            if (!read_level(path, &file)) {
                std::fprintf(stderr, "qz-playtest: %s: %s\n", path.c_str(), last_level_error());
                return false;
            }
            episode.levels.push_back(std::move(file));
        }
        out->push_back(std::move(episode));
    }
    return true;
}

/*
 * Finds the player's game directory and brings it in line with the shipped data.
 * refresh_game_directory walks the shipped tree and hands each visible regular file to
 * place_shipped_file, which copies a player file if none is there and links the rest;
 * remove_dead_links then clears what leads nowhere. A failure on one file becomes a warning and
 * the walk goes on, while report.error is set only when one of the two directories cannot be used.
 */
#include "launcher/game_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "launcher/player_files.h"
#include "platform/dos_files.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

std::string player_game_directory() {
    // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG rules say.
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // Unset, empty and relative values all fail this test and fall through to HOME.
    if (data_home && data_home[0] == '/')
        return (fs::path(data_home) / "qz").lexically_normal().string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (fs::path(home) / ".local/share/qz").lexically_normal().string();
    return "";
}

namespace {

constexpr char kNewLinkSuffix[] = ".qz-new";

// lstat looks at the link itself, where the stat in leads_somewhere follows it to its target.
bool is_link(const fs::path& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool leads_somewhere(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string link_target(const fs::path& link) {
    char buffer[4096];
    ssize_t got = readlink(link.c_str(), buffer, sizeof buffer);
    // readlink adds no terminator, so the length comes from its result. A failure gives an empty
    // string, which matches no target and so leads to a new link.
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// Points `link` at `target`. Nothing there: a new link; a link: pointed anew in one rename, so the
// game never sees the name missing; anything else is the player's and stays.
// 1 = linked, 0 = nothing to do, -1 = failed (errno set).
int point_link(const fs::path& target, const fs::path& link) {
    struct stat info;
    if (lstat(link.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) return 0;
        if (link_target(link) == target.string()) return 0;
    }
    fs::path fresh = link;
    fresh += kNewLinkSuffix;
    // A leftover from an interrupted run would make symlink fail, as it never overwrites.
    unlink(fresh.c_str());
    if (symlink(target.c_str(), fresh.c_str()) != 0) return -1;
    if (rename(fresh.c_str(), link.c_str()) != 0) {
        // unlink may change errno, and the caller builds its warning from the rename's value.
        int saved = errno;
        unlink(fresh.c_str());
        errno = saved;
        return -1;
    }
    return 1;
}

bool copy_whole(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return write_file_whole(to.string(), bytes.data(), bytes.size());
}

// True if any part starts with a dot, so a file such as maps/.old/a.dat is skipped because of its
// directory.
bool hidden(const fs::path& relative) {
    for (const fs::path& part : relative)
        if (!part.empty() && part.native()[0] == '.') return true;
    return false;
}

void place_shipped_file(const fs::path& shipped, const fs::path& game, const fs::path& relative,
                        RefreshReport& report) {
    const fs::path source = shipped / relative, destination = game / relative;
    std::error_code error;
    fs::create_directories(destination.parent_path(), error);
    if (error) {
        report.warnings.push_back("cannot make " + destination.parent_path().string() + ": " +
                                  error.message());
        return;
    }
    // Player files are copied, not linked, so that writing to one does not reach the shipped data.
    if (is_player_file(relative.generic_string())) {
        // Case-insensitively, as the game finds it ("SOUND.CFG" is "sound.cfg").
        if (dos_file_exists(destination.string())) return;
        if (copy_whole(source, destination))
            ++report.seeded;
        else
            report.warnings.push_back("cannot copy " + source.string() + " to " +
                                      destination.string());
        return;
    }
    int linked = point_link(source, destination);
    if (linked < 0)
        report.warnings.push_back("cannot link " + destination.string() + ": " +
                                  std::strerror(errno));
    report.linked += linked > 0 ? 1 : 0;
}

// Links that lead nowhere: shipped files that are gone, a data directory that moved, a link left
// half-made.
void remove_dead_links(const fs::path& game) {
    // Collected first and removed after the walk, so the directories do not change under the
    // iterator.
    std::vector<fs::path> dead;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(game, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        if (!is_link(path)) continue;
        const std::string name = path.filename().string();
        // Half-made links go even when their target exists, since only the rename in point_link
        // gives them their real name.
        const bool half_made = name.size() > std::strlen(kNewLinkSuffix) &&
                               name.compare(name.size() - std::strlen(kNewLinkSuffix),
                                            std::string::npos, kNewLinkSuffix) == 0;
        if (half_made || !leads_somewhere(path)) dead.push_back(path);
    }
    for (const fs::path& path : dead) unlink(path.c_str());
}

}  // namespace

RefreshReport refresh_game_directory(const std::string& shipped_dir, const std::string& game_dir) {
    RefreshReport report;
    std::error_code error;
    // The canonical path is absolute, which the links need: a relative target would be resolved
    // from the link's own directory and miss the data.
    const fs::path shipped = fs::canonical(shipped_dir, error);
    if (error || !fs::is_directory(shipped)) {
        report.error = "the game's data is missing: " + shipped_dir;
        return report;
    }
    const fs::path game = fs::path(game_dir).lexically_normal();
    // Asked before create_directories, after which the answer would be lost.
    report.made = !fs::exists(game);
    fs::create_directories(game, error);
    if (error || !fs::is_directory(game)) {
        report.error = "cannot make the game directory " + game.string() +
                       (error ? ": " + error.message() : "");
        return report;
    }
    for (auto it = fs::recursive_directory_iterator(shipped, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(shipped);
        // Directories are passed over too; place_shipped_file makes the parents it needs, so an
        // empty shipped directory is not created.
        if (hidden(relative) || !it->is_regular_file()) continue;
        place_shipped_file(shipped, game, relative, report);
    }
    if (error)
        report.warnings.push_back("cannot read " + shipped.string() + ": " + error.message());
    // Comes after the linking, so links into a moved data directory have been pointed anew before
    // the dead ones are sought.
    remove_dead_links(game);
    return report;
}

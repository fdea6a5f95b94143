#include "launcher/game_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/directory_lock.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "platform/player_files.h"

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

// "NAME.qz-newPID": a link being made, renamed over NAME once it is whole.
constexpr char kNewLinkMark[] = ".qz-new";
// The data directories this directory's links were made into, newest first, one a line: the
// launcher's links are told from the player's by where they lead.
constexpr char kDataRecord[] = ".qz-data";
constexpr size_t kRecordedDirs = 8;
// Much longer than a refresh takes; a launcher that holds the lock longer has hung.
constexpr int kRefreshWaitMs = 15000;

struct Refresh {
    fs::path shipped;
    std::string game;
    int gameFd = -1;
    std::vector<std::string> dataDirs;  // the shipped one first
    std::set<std::string> blocked;      // folders not entered, warned about once
    RefreshReport* report = nullptr;
};

std::string reason() { return std::strerror(errno); }

std::string link_target_at(int dir_fd, const char* name) {
    char buffer[4096];
    const ssize_t got = readlinkat(dir_fd, name, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// A link the launcher made: it leads to the same path in one of the data directories.
bool ours(const Refresh& refresh, const std::string& target, const std::string& relative) {
    for (const std::string& dir : refresh.dataDirs)
        if (target == dir + "/" + relative) return true;
    return false;
}

std::vector<std::string> read_record(const std::string& game) {
    std::vector<uint8_t> bytes;
    std::vector<std::string> dirs;
    if (read_file_whole(game + "/" + kDataRecord, 65536, &bytes) == FileRead::kMissing) {
        // A directory from before the record: its keys.tab link tells where its data was.
        const std::string keys = link_target_at(AT_FDCWD, (game + "/keys.tab").c_str());
        const std::string tail = "/keys.tab";
        if (keys.size() > tail.size() && keys[0] == '/' &&
            keys.compare(keys.size() - tail.size(), tail.size(), tail) == 0)
            dirs.push_back(keys.substr(0, keys.size() - tail.size()));
        return dirs;
    }
    std::string line;
    for (uint8_t byte : bytes) {
        if (byte != '\n') {
            line += static_cast<char>(byte);
            continue;
        }
        if (!line.empty() && line[0] == '/') dirs.push_back(line);
        line.clear();
    }
    return dirs;
}

void write_record(const Refresh& refresh, const std::vector<std::string>& before) {
    if (refresh.dataDirs == before) return;
    std::string text;
    for (size_t i = 0; i < refresh.dataDirs.size() && i < kRecordedDirs; ++i)
        text += refresh.dataDirs[i] + "\n";
    if (!write_file_whole(refresh.game + "/" + kDataRecord, text.data(), text.size()))
        refresh.report->warnings.push_back("cannot write " + refresh.game + "/" + kDataRecord +
                                           ": " + reason());
}

// The folder of a shipped file in the game directory, made where missing, as a descriptor. -1
// when a part of the way is not a folder of the game directory's own (a link to a folder
// elsewhere, a file): nothing is made through it.
int open_folder(Refresh& refresh, const fs::path& folder) {
    int fd = dup(refresh.gameFd);
    fs::path walked;
    for (const fs::path& part : folder) {
        walked /= part;
        if (fd < 0) break;
        if (mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
            refresh.report->warnings.push_back("cannot make " + refresh.game + "/" +
                                               walked.string() + ": " + reason());
            close(fd);
            return -1;
        }
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const std::string why = errno == ELOOP ? "a link" : errno == ENOTDIR ? "a file" : reason();
        close(fd);
        fd = next;
        if (fd < 0 && refresh.blocked.insert(walked.string()).second)
            refresh.report->warnings.push_back(refresh.game + "/" + walked.string() +
                                               " is not a folder of the game directory (" + why +
                                               "): its shipped files are not linked there");
    }
    return fd;
}

// A new link at `name` in the folder, made under a name of this launcher's own and renamed into
// place: over the old link when `replace`, else only while nothing is there. 1 linked, 0 left, -1
// failed (errno set).
int make_link(int dir_fd, const std::string& target, const std::string& name, bool replace) {
    const std::string fresh = name + kNewLinkMark + std::to_string(getpid());
    unlinkat(dir_fd, fresh.c_str(), 0);  // a launcher of this number that died half-way
    if (symlinkat(target.c_str(), dir_fd, fresh.c_str()) != 0) return -1;
    const int moved =
        replace ? renameat(dir_fd, fresh.c_str(), dir_fd, name.c_str())
                : renameat2(dir_fd, fresh.c_str(), dir_fd, name.c_str(), RENAME_NOREPLACE);
    if (moved == 0) return 1;
    const int error = errno;
    unlinkat(dir_fd, fresh.c_str(), 0);
    errno = error;
    return !replace && error == EEXIST ? 0 : -1;
}

void seed_player_file(Refresh& refresh, const fs::path& relative) {
    const std::string destination = refresh.game + "/" + relative.string();
    // Anything of the player's there, in any case ("SOUND.CFG" is "sound.cfg"), even a FIFO.
    struct stat info;
    if (lstat(dos_path(destination).c_str(), &info) == 0) return;
    std::vector<uint8_t> bytes;
    const std::string source = (refresh.shipped / relative).string();
    if (read_file_whole(source, 1 << 20, &bytes) == FileRead::kOk &&
        write_new_file_whole(destination, bytes.data(), bytes.size()))
        ++refresh.report->seeded;
    else if (errno != EEXIST)
        refresh.report->warnings.push_back("cannot copy " + source + " to " + destination + ": " +
                                           reason());
}

void place_shipped_file(Refresh& refresh, const fs::path& relative) {
    if (is_player_file(relative.generic_string())) return seed_player_file(refresh, relative);
    const int dir_fd = open_folder(refresh, relative.parent_path());
    if (dir_fd < 0) return;
    const std::string name = relative.filename().string();
    const std::string source = (refresh.shipped / relative).string();
    int linked = 0;
    struct stat info;
    if (fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        linked = make_link(dir_fd, source, name, false);
    } else if (S_ISLNK(info.st_mode)) {
        const std::string target = link_target_at(dir_fd, name.c_str());
        if (target != source && ours(refresh, target, relative.generic_string()))
            linked = make_link(dir_fd, source, name, true);
    }
    if (linked < 0)
        refresh.report->warnings.push_back("cannot link " + refresh.game + "/" + relative.string() +
                                           ": " + reason());
    refresh.report->linked += linked > 0 ? 1 : 0;
    close(dir_fd);
}

// True if any part starts with a dot, so a file such as maps/.old/a.dat is skipped because of its
// directory.
bool hidden(const fs::path& relative) {
    for (const fs::path& part : relative)
        if (!part.empty() && part.native()[0] == '.') return true;
    return false;
}

void link_shipped_files(Refresh& refresh) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(refresh.shipped, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(refresh.shipped);
        std::error_code kind;
        if (hidden(relative) || !it->is_regular_file(kind)) continue;
        place_shipped_file(refresh, relative);
    }
    if (error)
        refresh.report->warnings.push_back("cannot read " + refresh.shipped.string() + ": " +
                                           error.message());
}

// The launcher's own links that lead nowhere (shipped files that are gone, a data directory that
// moved) and its links left half-made. Links of the player's own stay, dangling or not, and folders
// that are links are not entered.
void remove_dead_links(const Refresh& refresh) {
    std::vector<std::string> dead;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(refresh.game, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code kind;
        if (!it->is_symlink(kind)) continue;
        const std::string path = it->path().string();
        std::string relative = it->path().lexically_relative(refresh.game).generic_string();
        const size_t mark = relative.rfind(kNewLinkMark);
        const bool half_made =
            mark != std::string::npos && relative.find('/', mark) == std::string::npos && mark > 0;
        if (half_made) relative.resize(mark);
        struct stat info;
        const bool leads_nowhere = stat(path.c_str(), &info) != 0;
        const std::string target = link_target_at(AT_FDCWD, path.c_str());
        if ((half_made || leads_nowhere) && ours(refresh, target, relative)) dead.push_back(path);
    }
    for (const std::string& path : dead) unlink(path.c_str());
}

// mkdir -p, one part at a time, so that the failing part is the one reported.
bool make_directories(const std::string& path, std::string* error) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0777) == 0 || errno == EEXIST) continue;
        *error = "cannot make the game directory " + path + ": " + reason();
        return false;
    }
    return true;
}

}  // namespace

RefreshReport refresh_game_directory(const std::string& shipped_dir, const std::string& game_dir) {
    RefreshReport report;
    std::error_code error;
    const fs::path shipped = fs::canonical(shipped_dir, error);
    struct stat info;
    if (error || stat(shipped.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        report.error = "the game's data is missing: " + shipped_dir;
        return report;
    }
    const std::string game = fs::path(game_dir).lexically_normal().string();
    report.made = stat(game.c_str(), &info) != 0 && errno == ENOENT;
    if (!make_directories(game, &report.error)) return report;
    Refresh refresh{shipped, game, -1, {}, {}, &report};
    refresh.gameFd = open(game.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (refresh.gameFd < 0) {
        report.error = "cannot use the game directory " + game + ": " + reason();
        return report;
    }
    DirectoryLock lock;
    if (lock.take(game, DirectoryLockPart::kRefresh, kRefreshWaitMs) == LockOutcome::kBusy) {
        report.error = "another start of the game is still preparing " + game;
    } else if (directory_lock_held(game, DirectoryLockPart::kGame)) {
        report.game_running = true;
    } else {
        const std::vector<std::string> before = read_record(game);
        refresh.dataDirs.push_back(shipped.string());
        for (const std::string& dir : before)
            if (dir != shipped.string() && refresh.dataDirs.size() < kRecordedDirs)
                refresh.dataDirs.push_back(dir);
        link_shipped_files(refresh);
        remove_dead_links(refresh);
        write_record(refresh, before);
    }
    close(refresh.gameFd);
    return report;
}

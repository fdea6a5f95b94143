#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool iequal(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lower(a) == lower(b);
}

// Case-insensitive order, ties broken by the bytes so that the order never depends on the disk.
bool name_before(const std::string& a, const std::string& b) {
    std::string la = lower(a), lb = lower(b);
    if (la != lb) return la < lb;
    return a < b;
}

// Entries of a directory, "." and ".." and hidden names left out.
std::vector<std::string> list_directory(const std::string& dir) {
    std::vector<std::string> names;
    // An empty name means the current directory. One that cannot be opened gives an empty list,
    // the same as a directory without entries.
    DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
    if (!handle) return names;
    while (dirent* entry = readdir(handle)) {
        if (entry->d_name[0] == '.') continue;
        names.emplace_back(entry->d_name);
    }
    closedir(handle);
    // readdir has no fixed order; sorting makes dos_path choose the same entry each time when
    // names differ only in case.
    std::sort(names.begin(), names.end(), name_before);
    return names;
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string join(const std::string& dir, const std::string& name) {
    // Keeps a relative path relative; adding a slash here would make it start at the root.
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool glob_match(const char* pattern, const char* name) {
    for (;;) {
        if (*pattern == '\0') return *name == '\0';
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            if (*pattern == '\0') return true;
            // The star is tried against every remaining tail, the empty one included: for "a*c"
            // and "abc", the tail "bc" fails and "c" matches.
            for (const char* rest = name;; ++rest) {
                if (glob_match(pattern, rest)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name)))
            return false;
        ++pattern;
        ++name;
    }
}

}  // namespace

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    // As DOS does: the pattern's base and extension are matched separately; a pattern without a
    // dot has an empty extension, so "*" and "*." both want names without one.
    std::string pattern_base = pattern, pattern_ext;
    // The pattern splits at its first dot but the name at its last, so "a.b.c" has base "a.b" and
    // extension "c". "*.*" also matches a name without an extension, because a star accepts empty
    // text.
    size_t dot = pattern.find('.');
    if (dot != std::string::npos) {
        pattern_base = pattern.substr(0, dot);
        pattern_ext = pattern.substr(dot + 1);
    }
    std::string base = name, ext;
    if (name != "." && name != "..") {
        size_t last = name.rfind('.');
        // A dot in first place does not start an extension; such a name stays whole in the base.
        if (last != std::string::npos && last > 0) {
            base = name.substr(0, last);
            ext = name.substr(last + 1);
        }
    }
    return glob_match(pattern_base.c_str(), base.c_str()) &&
           glob_match(pattern_ext.c_str(), ext.c_str());
}

// An exact spelling wins over one that differs in case. A component that is not found is kept as
// given together with all that follow, so a new file can still be created inside a directory that
// was resolved.
std::string dos_path(const std::string& dos_name) {
    std::string name = dos_name;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::string result;
    size_t at = 0;
    if (!name.empty() && name[0] == '/') {
        result = "/";
        at = 1;
    }
    bool resolving = true;  // false once a component does not exist: nothing further to look up
    // The last part sets at to size + 1, which ends the loop; at == size is a trailing slash and
    // yields an empty part.
    while (at <= name.size()) {
        size_t slash = name.find('/', at);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(at, slash - at);
        at = slash + 1;
        // Drops doubled and trailing slashes.
        if (part.empty()) continue;
        std::string chosen = part;
        if (resolving && part != "." && part != "..") {
            if (!exists(join(result, part))) {
                chosen.clear();
                for (const std::string& entry : list_directory(result))
                    if (iequal(entry, part)) {
                        chosen = entry;
                        break;
                    }
                if (chosen.empty()) {
                    chosen = part;
                    resolving = false;
                }
            }
        }
        result = join(result, chosen);
    }
    return result;
}

FILE* dos_fopen(const std::string& dos_name, const char* mode) {
    const std::string path = dos_path(dos_name);
    if (mode[0] != 'r') return std::fopen(path.c_str(), mode);
    // Reading: regular files only, so that a FIFO or a device at the name cannot stall the game.
    const int fd = open_regular_file(path, std::strchr(mode, '+') ? O_RDWR : O_RDONLY);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

bool dos_file_exists(const std::string& dos_name) {
    struct stat info;
    return stat(dos_path(dos_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

std::string parent_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file beside `path` that did not exist before: created exclusively and never through
// a link planted at its name ("NAME.tmpPID", then "NAME.tmpPID-1", ... when that is taken).
int create_temp_beside(const std::string& path, std::string* temp) {
    const std::string base = path + ".tmp" + std::to_string(getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        const int fd =
            open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool write_all(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = write(fd, at, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        at += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

// The rename is only lasting once the directory that holds the name is on the disk too. Some file
// systems cannot sync a directory; the file itself is in place all the same.
void sync_directory_of(const std::string& path) {
    const int fd = open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Moves the finished temporary file to `path` without replacing anything there: EEXIST when the
// name is taken. A file system without the kernel's no-replace rename gets a hard link instead.
bool place_new(const std::string& temp, const std::string& path) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(temp.c_str(), path.c_str()) != 0) return false;
    unlink(temp.c_str());
    return true;
}

// Writes the data to a fresh temporary file, syncs it, and puts it at `path` (replacing what is
// there, or only when nothing is). No trace left and errno telling why on failure.
bool write_through_temp(const std::string& path, const void* data, size_t size, bool replace) {
    std::string temp;
    const int fd = create_temp_beside(path, &temp);
    if (fd < 0) return false;
    bool ok = (size == 0 || write_all(fd, data, size)) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        ok = replace ? std::rename(temp.c_str(), path.c_str()) == 0 : place_new(temp, path);
        if (!ok) error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    sync_directory_of(path);
    return true;
}

}  // namespace

bool write_file_whole(const std::string& path, const void* data, size_t size) {
    return write_through_temp(path, data, size, true);
}

bool write_new_file_whole(const std::string& path, const void* data, size_t size) {
    return write_through_temp(path, data, size, false);
}

int open_regular_file(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;  // a FIFO, a device, a socket: not a file the game can read
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag only kept the open from waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// "NAME.tmpPID" or "NAME.tmpPID-N" as write_file_whole names its temporary files: the PID, or -1.
long temp_file_pid(const std::string& name, std::string* target) {
    size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0 || at + 4 == name.size()) return -1;
    size_t end = name.find('-', at + 4);
    if (end == std::string::npos) {
        end = name.size();
    } else if (end + 1 == name.size() ||
               name.find_first_not_of("0123456789", end + 1) != std::string::npos) {
        return -1;
    }
    long pid = 0;
    for (size_t i = at + 4; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || pid > 99999999) return -1;
        pid = pid * 10 + (name[i] - '0');
    }
    if (end == at + 4) return -1;
    *target = name.substr(0, at);
    return pid;
}

bool process_runs(long pid) {
    // Signal 0 only tests for existence, and EPERM means the process exists but belongs to someone
    // else. Zero and negative numbers would address process groups.
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

int remove_stale_temp_files(const std::string& dir, bool (*ours)(const std::string& target)) {
    int removed = 0;
    for (const std::string& name : list_directory(dir)) {
        std::string target;
        long pid = temp_file_pid(name, &target);
        // A file of a running process may still be being written, so it stays, as does any whose
        // target the caller does not claim.
        if (pid <= 0 || !ours(target) || process_runs(pid)) continue;
        std::string path = join(dir, name);
        struct stat info;
        // lstat does not follow links, so a symbolic link is left alone.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            std::remove(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

FileRead read_file_whole(const std::string& path, size_t max_bytes, std::vector<uint8_t>* bytes) {
    bytes->clear();
    const int fd = open_regular_file(path, O_RDONLY);
    if (fd < 0) return FileRead::kMissing;
    // Never more than the cap plus one chunk in memory, however large the file claims to be.
    uint8_t chunk[65536];
    bool too_large = false, failed = false;
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        const size_t room = max_bytes - bytes->size();
        const size_t have = static_cast<size_t>(got);
        bytes->insert(bytes->end(), chunk, chunk + std::min(have, room));
        if (have > room) {
            too_large = true;
            break;
        }
    }
    close(fd);
    if (failed) {
        bytes->clear();
        return FileRead::kMissing;
    }
    return too_large ? FileRead::kTooLarge : FileRead::kOk;
}

FileRead dos_read_file(const std::string& dos_name, size_t max_bytes, std::vector<uint8_t>* bytes) {
    return read_file_whole(dos_path(dos_name), max_bytes, bytes);
}

bool dos_write_file(const std::string& dos_name, const void* data, size_t size) {
    return write_file_whole(dos_path(dos_name), data, size);
}

bool dos_write_new_file(const std::string& dos_name, const void* data, size_t size) {
    return write_new_file_whole(dos_path(dos_name), data, size);
}

std::vector<DosFindEntry> dos_find(const std::string& dos_pattern, unsigned attributes) {
    std::string pattern = dos_pattern;
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    std::string dir, wildcard = pattern;
    size_t slash = pattern.rfind('/');
    if (slash != std::string::npos) {
        dir = pattern.substr(0, slash + 1);
        wildcard = pattern.substr(slash + 1);
    }
    std::string resolved = dir.empty() ? std::string() : dos_path(dir);
    if (!dir.empty() && dir[0] == '/' && resolved.empty()) resolved = "/";
    std::vector<DosFindEntry> found;
    if (!is_directory(resolved.empty() ? "." : resolved)) return found;
    bool want_dirs = (attributes & kDosSubdirectory) != 0;
    if (want_dirs && resolved != "/") {
        // The root has no parent to offer, so these two entries are added only elsewhere, and only
        // when the wildcard matches them.
        for (const char* special : {".", ".."})
            if (dos_wildcard_match(wildcard, special)) found.push_back({special, kDosSubdirectory});
    }
    for (const std::string& name : list_directory(resolved)) {
        if (!dos_wildcard_match(wildcard, name)) continue;
        std::string full = join(resolved, name);
        struct stat info;
        // stat follows links, so a link counts as what it points to and a dangling one is skipped.
        // Devices, sockets and pipes match neither branch below.
        if (stat(full.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (want_dirs) found.push_back({name, kDosSubdirectory});
        } else if (S_ISREG(info.st_mode)) {
            found.push_back({name, kDosNormal});
        }
    }
    return found;
}

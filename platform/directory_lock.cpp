#include "platform/directory_lock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char kLockName[] = ".qz-lock";
constexpr int kPollMs = 20;

// Created new or opened as it is, never through a link planted at the name.
int open_lock_file(const std::string& dir) {
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + kLockName;
    return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
}

// Locks of the open file (not of the process): a second open in the same process is another
// holder, and a child started with fork does not share them.
struct flock byte_of(DirectoryLockPart part, short type) {
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<int>(part);
    range.l_len = 1;
    return range;
}

void sleep_ms(int ms) {
    timespec pause = {0, static_cast<long>(ms) * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

LockOutcome DirectoryLock::take(const std::string& dir, DirectoryLockPart part, int wait_ms) {
    release();
    const int fd = open_lock_file(dir);
    if (fd < 0) return LockOutcome::kUnavailable;
    for (int waited = 0;; waited += kPollMs) {
        struct flock range = byte_of(part, F_WRLCK);
        if (fcntl(fd, F_OFD_SETLK, &range) == 0) {
            fd_ = fd;
            return LockOutcome::kTaken;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            close(fd);  // a file system without locks: nothing to keep anyone out with
            return LockOutcome::kUnavailable;
        }
        if (waited >= wait_ms) break;
        sleep_ms(kPollMs);
    }
    close(fd);
    return LockOutcome::kBusy;
}

void DirectoryLock::release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool directory_lock_held(const std::string& dir, DirectoryLockPart part) {
    const int fd = open_lock_file(dir);
    if (fd < 0) return false;
    struct flock range = byte_of(part, F_WRLCK);
    const bool held = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    close(fd);
    return held;
}

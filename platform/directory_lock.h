// One game directory, one copy of the game, and one launcher refreshing it at a time: advisory
// locks on one byte each of DIR/.qz-lock. The kernel lets go of them when the holder ends, however
// it ends, so a lock is never left stale.
#pragma once

#include <string>

enum class DirectoryLockPart {
    kRefresh = 0,  // the launcher, while it links the shipped data in
    kGame = 1,     // a running game, for its whole run
};

enum class LockOutcome {
    kTaken,
    kBusy,         // another process holds it (still after the wait)
    kUnavailable,  // no lock file can be made here (a read-only disk): go on without
};

class DirectoryLock {
public:
    DirectoryLock() = default;
    ~DirectoryLock() { release(); }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Takes the part, waiting up to wait_ms for another holder to let go.
    LockOutcome take(const std::string& dir, DirectoryLockPart part, int wait_ms);
    void release();

private:
    int fd_ = -1;
};

// Whether another process holds the part now (false when there is no lock file to ask).
bool directory_lock_held(const std::string& dir, DirectoryLockPart part);

// The game directory's locks: one holder per part, told apart from the other part, let go when
// the holder ends however it ends.
#include "platform/directory_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/test_support.h"

TEST(DirectoryLock, OneHolderPerPartAndTheOtherPartFree) {
    const std::string dir = make_temp_dir("lock");
    DirectoryLock game, second, refresh;
    EXPECT_EQ(game.take(dir, DirectoryLockPart::kGame, 0), LockOutcome::kTaken);
    EXPECT_TRUE(directory_lock_held(dir, DirectoryLockPart::kGame));
    EXPECT_FALSE(directory_lock_held(dir, DirectoryLockPart::kRefresh));
    EXPECT_EQ(second.take(dir, DirectoryLockPart::kGame, 100), LockOutcome::kBusy);
    EXPECT_EQ(refresh.take(dir, DirectoryLockPart::kRefresh, 0), LockOutcome::kTaken);
    game.release();
    EXPECT_EQ(second.take(dir, DirectoryLockPart::kGame, 0), LockOutcome::kTaken);
    // No lock file can be made: the caller goes on without.
    EXPECT_EQ(DirectoryLock().take(dir + "/missing", DirectoryLockPart::kGame, 0),
              LockOutcome::kUnavailable);
    std::filesystem::create_directory(dir + "/linked-dir");
    std::filesystem::create_symlink(dir + "/elsewhere", dir + "/linked-dir/.qz-lock");
    EXPECT_EQ(DirectoryLock().take(dir + "/linked-dir", DirectoryLockPart::kGame, 0),
              LockOutcome::kUnavailable)
        << "never through a link at the lock file's name";
    EXPECT_FALSE(std::filesystem::exists(dir + "/elsewhere"));
}

// A holder killed outright leaves nothing stale; a waiter gets the part as soon as it is free.
TEST(DirectoryLock, AKilledHolderLetsGoAndAWaiterGetsIt) {
    const std::string dir = make_temp_dir("lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        DirectoryLock lock;
        const char byte =
            lock.take(dir, DirectoryLockPart::kRefresh, 0) == LockOutcome::kTaken ? 1 : 0;
        [[maybe_unused]] ssize_t wrote = write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    EXPECT_TRUE(directory_lock_held(dir, DirectoryLockPart::kRefresh));
    const pid_t killer = fork();
    if (killer == 0) {
        usleep(200000);
        kill(holder, SIGKILL);
        _exit(0);
    }
    DirectoryLock waiter;
    EXPECT_EQ(waiter.take(dir, DirectoryLockPart::kRefresh, 5000), LockOutcome::kTaken);
    waitpid(holder, nullptr, 0);
    waitpid(killer, nullptr, 0);
}

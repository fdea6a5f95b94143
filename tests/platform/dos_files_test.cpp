/*
 * Checks file access by DOS-style names on a case-sensitive file system: how a name finds its
 * file, how wildcards match, and what reading and saving do when something is in the way. The
 * fixture builds a small tree with names of mixed case and makes it the current directory, so
 * relative names in the tests land there. The tests on saving also look at what lies in the
 * directory afterwards, since a save goes through a temporary file that must not stay behind. The
 * last test covers the clearing of such files when the process that made them is gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/platform.h"
#include "platform/player_files.h"
#include "tests/support/test_support.h"

namespace {

// Runs the body with the current directory set to a fresh tree of DOS-named files.
class DosFiles : public testing::Test {
protected:
    // Every file holds the single byte 1, which later tests use to tell an untouched file from a
    // replaced one. The directories "second" and "with.dot" differ in having a dot, which matters
    // to the pattern "*.".
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        dir_ = make_temp_dir("dos_files");
        for (const char* file :
             {"SOUND.CFG", "Levs/Ep1/Level1.LEV", "Levs/Ep1/level2.lev", "Levs/duel.lev",
              "Levs/README", "Levs/notes.txt", "Levs/Ep1/.hidden"})
            write_bytes(dir_ + "/" + file, {1});
        std::filesystem::create_directories(dir_ + "/Levs/second");
        std::filesystem::create_directories(dir_ + "/Levs/with.dot");
        std::filesystem::current_path(dir_);
    }
    // The current directory belongs to the whole process, so it must be put back or later tests
    // would run inside this tree.
    void TearDown() override { std::filesystem::current_path(saved_); }

    std::filesystem::path saved_;
    std::string dir_;
};

std::vector<std::string> names(const std::vector<DosFindEntry>& entries) {
    std::vector<std::string> out;
    // Directories get a trailing slash, so one comparison checks both names and kinds. The & binds
    // tighter than the ?:, so the flag is tested first.
    for (const DosFindEntry& entry : entries)
        out.push_back(entry.name + (entry.attributes & kDosSubdirectory ? "/" : ""));
    return out;
}

TEST_F(DosFiles, PathsResolveCaseInsensitively) {
    EXPECT_EQ(dos_path("sound.cfg"), "SOUND.CFG");
    EXPECT_EQ(dos_path("levs\\ep1\\level1.lev"), "Levs/Ep1/Level1.LEV");
    EXPECT_EQ(dos_path("LEVS/EP1/LEVEL2.LEV"), "Levs/Ep1/level2.lev");
    // Missing components keep the case given, so that the file can be created by that name.
    EXPECT_EQ(dos_path("levs\\New\\Thing.lev"), "Levs/New/Thing.lev");
    EXPECT_EQ(dos_path("screen0.sci"), "screen0.sci");
    // An absolute path works too, and only the parts whose case differs are changed.
    EXPECT_EQ(dos_path(dir_ + "/levs/DUEL.LEV"), dir_ + "/Levs/duel.lev");
    EXPECT_TRUE(dos_file_exists("levs\\duel.LEV"));
    // The name does resolve to Levs/Ep1, but a directory does not count as a file.
    EXPECT_FALSE(dos_file_exists("levs\\ep1"));
    FILE* file = dos_fopen("Sound.Cfg", "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(DosFiles, FindMatchesAsDosDoes) {
    // A pattern ending in a dot matches names without an extension, so README and Ep1 are found
    // while with.dot and duel.lev are not.
    EXPECT_EQ(names(dos_find("levs\\*.", kDosSubdirectory)),
              (std::vector<std::string>{"./", "../", "Ep1/", "README", "second/"}));
    EXPECT_EQ(names(dos_find("levs\\*.lev", kDosNormal)), (std::vector<std::string>{"duel.lev"}));
    EXPECT_EQ(names(dos_find("LEVS\\EP1\\*.LEV", kDosNormal)),
              (std::vector<std::string>{"Level1.LEV", "level2.lev"}));
    // "*.*" also takes README, which has no dot. The order ignores case: sorted by byte value,
    // README would come before duel.lev.
    EXPECT_EQ(names(dos_find("levs\\*.*", kDosNormal)),
              (std::vector<std::string>{"duel.lev", "notes.txt", "README"}));
    // The subdirectory flag adds directories to the files found; it does not leave the files out.
    EXPECT_EQ(names(dos_find("levs\\*.*", kDosSubdirectory)),
              (std::vector<std::string>{"./", "../", "duel.lev", "Ep1/", "notes.txt", "README",
                                        "second/", "with.dot/"}));
    EXPECT_EQ(names(dos_find("levs\\?uel.l?v", kDosNormal)),
              (std::vector<std::string>{"duel.lev"}));
    EXPECT_TRUE(dos_find("nowhere\\*.*", kDosSubdirectory).empty());
}

TEST_F(DosFiles, WritesAreWholeOrNothing) {
    const char text[] = "options";
    // sizeof counts the terminating zero, so 8 bytes are written, not 7.
    ASSERT_TRUE(dos_write_file("Options.CFG", text, sizeof text));
    EXPECT_EQ(read_bytes(dir_ + "/Options.CFG").size(), sizeof text);
    // An existing file of another case is replaced, not doubled.
    ASSERT_TRUE(dos_write_file("sound.cfg", text, 3));
    EXPECT_EQ(read_bytes(dir_ + "/SOUND.CFG").size(), 3u);
    // A missing directory makes the save fail; it is not created on the way.
    EXPECT_FALSE(dos_write_file("no\\such\\dir\\file.cfg", text, 3));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        entries += entry.is_regular_file();
    // The two are Options.CFG and SOUND.CFG. Levs is a directory and not counted, so a third entry
    // would be a leftover or a second sound.cfg.
    EXPECT_EQ(entries, 2);  // no temporary file left behind
}

TEST_F(DosFiles, ReadsAreWholeAndBounded) {
    std::vector<uint8_t> big(200000);
    // The value changes from each byte to the next and wraps at 256, so bytes lost or shifted by a
    // few places would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    write_bytes(dir_ + "/Levs/Big.LEV", big);
    // Starts with old content, so the comparison also proves that a read replaces the vector
    // instead of adding to it.
    std::vector<uint8_t> bytes = {9, 9};
    EXPECT_EQ(dos_read_file("levs\\big.lev", big.size(), &bytes), FileRead::kOk);
    EXPECT_EQ(bytes, big);
    // One byte over the cap: the cap's worth is kept, and the caller learns there was more.
    EXPECT_EQ(dos_read_file("levs\\big.lev", big.size() - 1, &bytes), FileRead::kTooLarge);
    EXPECT_EQ(bytes, std::vector<uint8_t>(big.begin(), big.end() - 1));
    EXPECT_EQ(dos_read_file("levs\\big.lev", 10, &bytes), FileRead::kTooLarge);
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(dos_read_file("levs\\missing.lev", 10, &bytes), FileRead::kMissing);
    EXPECT_TRUE(bytes.empty());
    // A directory opens but cannot be read: no bytes, as for a missing file.
    EXPECT_EQ(dos_read_file("levs\\ep1", 10, &bytes), FileRead::kMissing);
    write_bytes(dir_ + "/empty.dat", {});
    // An empty file fits a cap of 0: kTooLarge needs at least one byte beyond the cap.
    EXPECT_EQ(dos_read_file("EMPTY.DAT", 0, &bytes), FileRead::kOk);
}

// Links planted at every temporary name a save could take: the save goes to its own file and
// nothing outside is written through them.
TEST_F(DosFiles, ASaveNeverWritesThroughALinkAtItsTemporaryName) {
    const std::string outside = make_temp_dir("outside") + "/victim";
    write_bytes(outside, {'o', 'l', 'd'});
    // The save runs in this process, so its temporary names carry this process id. Thirty are
    // taken: the plain one and those ending in -1 to -29.
    const std::string pid = std::to_string(getpid());
    std::vector<std::string> planted = {"options.cfg.tmp" + pid};
    for (int n = 1; n < 30; ++n)
        planted.push_back("options.cfg.tmp" + pid + "-" + std::to_string(n));
    for (const std::string& name : planted) std::filesystem::create_symlink(outside, name);
    const char text[] = "options";
    ASSERT_TRUE(dos_write_file("options.cfg", text, sizeof text));
    EXPECT_EQ(read_bytes(outside), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(read_bytes(dir_ + "/options.cfg").size(), sizeof text);
    // The finished save must be a file of its own; a planted link renamed into place would still
    // lead outside.
    EXPECT_FALSE(std::filesystem::is_symlink(dir_ + "/options.cfg"));
    for (const std::string& name : planted)
        EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/" + name)) << "not ours to remove";
}

TEST_F(DosFiles, ANewFileNeverReplacesOneThere) {
    const char text[] = "shot";
    ASSERT_TRUE(dos_write_new_file("screen0.sci", text, sizeof text));
    EXPECT_EQ(read_bytes(dir_ + "/screen0.sci").size(), sizeof text);
    // Taken in any case, and by a link too (even one that leads nowhere).
    for (const char* taken : {"screen0.sci", "sound.cfg"}) {
        // Cleared on each round, or an EEXIST left by the round before could satisfy the check
        // below.
        errno = 0;
        EXPECT_FALSE(dos_write_new_file(taken, text, 2)) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    std::filesystem::create_symlink("/nonexistent/screen1.sci", dir_ + "/screen1.sci");
    // Looking through the link would find nothing and call the name free; the link itself has to
    // count as taken.
    EXPECT_FALSE(dos_write_new_file("screen1.sci", text, 2));
    EXPECT_EQ(read_bytes(dir_ + "/SOUND.CFG"), std::vector<uint8_t>{1});
    EXPECT_EQ(read_bytes(dir_ + "/screen0.sci").size(), sizeof text);
    const auto entries = std::distance(std::filesystem::directory_iterator(dir_), {});
    EXPECT_EQ(entries, 4) << "SOUND.CFG, Levs, screen0.sci, screen1.sci: no temporary file left";
}

// A FIFO, a device or a directory where a file is read: refused at once, never waited on.
TEST_F(DosFiles, OnlyRegularFilesAreRead) {
    ASSERT_EQ(mkfifo((dir_ + "/options.cfg").c_str(), 0600), 0);
    // If a read blocks, SIGALRM ends the test process after ten seconds. The alarm(0) after the
    // loop cancels it, so that it cannot strike a later test.
    alarm(10);  // a read that waits for a writer would hang the test
    std::vector<uint8_t> bytes = {1};
    // The FIFO is asked for by its exact name and through the case-blind lookup. /dev/zero would
    // never reach an end of file, and "levs" resolves to a directory.
    for (const char* name : {"options.cfg", "OPTIONS.CFG", "/dev/zero", "levs"}) {
        EXPECT_EQ(dos_read_file(name, 100, &bytes), FileRead::kMissing) << name;
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(dos_fopen(name, "rb"), nullptr) << name;
        // On Linux a FIFO opened for both reading and writing does not block, so this refusal has
        // to come from the kind of file, not from a failed open.
        EXPECT_EQ(dos_fopen(name, "r+b"), nullptr) << name;
    }
    alarm(0);
    EXPECT_EQ(dos_read_file("sound.cfg", 100, &bytes), FileRead::kOk);
}

TEST_F(DosFiles, StaleTemporaryFilesOfEveryPlayerFileGo) {
    // Yields a process id that belongs to nobody: the child exits at once and waitpid() reaps it,
    // since an unreaped child would still hold its id. _exit() keeps the child from running the
    // test program's own exit handlers.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead);
    const std::vector<std::string> removed = {"qz-port.cfg.tmp" + gone,
                                              "options.cfg.tmp" + gone + "-3",
                                              "SOUND.CFG.tmp" + gone, "screen4.png.tmp" + gone};
    // Each name misses on one point: the process is still alive, the number after the dash is
    // missing, the process id is missing, the screenshot has no number, or the file is not a
    // player file.
    const std::vector<std::string> kept = {"qz-port.cfg.tmp" + std::to_string(getpid()),
                                           "options.cfg.tmp" + gone + "-", "options.cfg.tmp-3",
                                           "screenx.sci.tmp" + gone, "keys.tab.tmp" + gone};
    for (const std::string& name : removed) write_bytes(dir_ + "/" + name, {1});
    for (const std::string& name : kept) write_bytes(dir_ + "/" + name, {1});
    EXPECT_EQ(remove_stale_temp_files("", is_player_file), static_cast<int>(removed.size()));
    for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

}  // namespace

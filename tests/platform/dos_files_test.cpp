/*
 * Checks file access by DOS rules on a case-sensitive file system: path lookup, wildcard search,
 * whole-file writes and capped reads. The fixture builds a small tree of mixed-case names and
 * makes it the current directory, so the tests can pass relative DOS paths and then look at the
 * real files through dir_. The current directory belongs to the whole process, so it is put back
 * after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// Runs the body with the current directory set to a fresh tree of DOS-named files.
class DosFiles : public testing::Test {
protected:
    // The old directory is saved before the switch. dir_ must be an absolute path, since the tests
    // go on using it once the current directory has changed.
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        dir_ = make_temp_dir("dos_files");
        for (const char* file :
             {"SOUND.CFG", "Levs/Ep1/Level1.LEV", "Levs/Ep1/level2.lev", "Levs/duel.lev",
              "Levs/README", "Levs/notes.txt", "Levs/Ep1/.hidden"})
            write_bytes(dir_ + "/" + file, {1});
        std::filesystem::create_directories(dir_ + "/Levs/second");
        // A directory with a dot in its name: the pattern *. must pass it over, while *.* with the
        // subdirectory attribute must list it.
        std::filesystem::create_directories(dir_ + "/Levs/with.dot");
        std::filesystem::current_path(dir_);
    }
    void TearDown() override { std::filesystem::current_path(saved_); }

    std::filesystem::path saved_;
    std::string dir_;
};

std::vector<std::string> names(const std::vector<DosFindEntry>& entries) {
    std::vector<std::string> out;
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
    EXPECT_EQ(dos_path(dir_ + "/levs/DUEL.LEV"), dir_ + "/Levs/duel.lev");
    EXPECT_TRUE(dos_file_exists("levs\\duel.LEV"));
    EXPECT_FALSE(dos_file_exists("levs\\ep1"));
    FILE* file = dos_fopen("Sound.Cfg", "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(DosFiles, FindMatchesAsDosDoes) {
    // The attribute adds directories to the plain files rather than selecting them alone, so
    // README is listed too. The order ignores case; by byte value Ep1 and README would come before
    // duel.lev.
    EXPECT_EQ(names(dos_find("levs\\*.", kDosSubdirectory)),
              (std::vector<std::string>{"./", "../", "Ep1/", "README", "second/"}));
    EXPECT_EQ(names(dos_find("levs\\*.lev", kDosNormal)), (std::vector<std::string>{"duel.lev"}));
    EXPECT_EQ(names(dos_find("LEVS\\EP1\\*.LEV", kDosNormal)),
              (std::vector<std::string>{"Level1.LEV", "level2.lev"}));
    // *.* also takes names without a dot, such as README.
    EXPECT_EQ(names(dos_find("levs\\*.*", kDosNormal)),
              (std::vector<std::string>{"duel.lev", "notes.txt", "README"}));
    EXPECT_EQ(names(dos_find("levs\\*.*", kDosSubdirectory)),
              (std::vector<std::string>{"./", "../", "duel.lev", "Ep1/", "notes.txt", "README",
                                        "second/", "with.dot/"}));
    EXPECT_EQ(names(dos_find("levs\\?uel.l?v", kDosNormal)),
              (std::vector<std::string>{"duel.lev"}));
    // A missing directory gives an empty list, without even the . and .. entries.
    EXPECT_TRUE(dos_find("nowhere\\*.*", kDosSubdirectory).empty());
}

TEST_F(DosFiles, WritesAreWholeOrNothing) {
    const char text[] = "options";
    // sizeof counts the closing zero, so 8 bytes are written.
    ASSERT_TRUE(dos_write_file("Options.CFG", text, sizeof text));
    EXPECT_EQ(read_bytes(dir_ + "/Options.CFG").size(), sizeof text);
    // An existing file of another case is replaced, not doubled.
    ASSERT_TRUE(dos_write_file("sound.cfg", text, 3));
    EXPECT_EQ(read_bytes(dir_ + "/SOUND.CFG").size(), 3u);
    EXPECT_FALSE(dos_write_file("no\\such\\dir\\file.cfg", text, 3));
    // Only the top directory's regular files count: Options.CFG and SOUND.CFG, not Levs.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 2);  // no temporary file left behind
}

TEST_F(DosFiles, ReadsAreWholeAndBounded) {
    std::vector<uint8_t> big(200000);
    // The values wrap at 256, so byte 37 holds 259 - 256 = 3.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    write_bytes(dir_ + "/Levs/Big.LEV", big);
    // Old contents that the read must replace; appending would leave 200002 bytes.
    std::vector<uint8_t> bytes = {9, 9};
    EXPECT_EQ(dos_read_file("levs\\big.lev", big.size(), &bytes), FileRead::kOk);
    EXPECT_EQ(bytes, big);
    // One byte over the cap: the cap's worth is kept, and the caller learns there was more.
    EXPECT_EQ(dos_read_file("levs\\big.lev", big.size() - 1, &bytes), FileRead::kTooLarge);
    EXPECT_EQ(bytes, std::vector<uint8_t>(big.begin(), big.end() - 1));
    EXPECT_EQ(dos_read_file("levs\\big.lev", 10, &bytes), FileRead::kTooLarge);
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(dos_read_file("levs\\missing.lev", 10, &bytes), FileRead::kMissing);
    // The read before left 10 bytes here, so a missing file must clear the buffer.
    EXPECT_TRUE(bytes.empty());
    // A directory opens but cannot be read: no bytes, as for a missing file.
    EXPECT_EQ(dos_read_file("levs\\ep1", 10, &bytes), FileRead::kMissing);
    write_bytes(dir_ + "/empty.dat", {});
    // A size equal to the cap is within it, even at zero, and an empty file is told apart from a
    // missing one.
    EXPECT_EQ(dos_read_file("EMPTY.DAT", 0, &bytes), FileRead::kOk);
}

}  // namespace

// The real program, headless, on a fixture game directory: its console lines, its failure rows
// and the logo on the display.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// FailureRows also uses this as the start of an expected stdout tail, so the spaces and blank
// lines count byte for byte.
const std::string kBanner =
    "\n                ================== Starting QZ ================= \n \n";

// Gives the whole expected console text in order, including the spaces some lines have before
// their line feed. Callers compare it with a prefix of stdout of the same length, so whatever is
// printed later doesn't matter.
std::string startup_lines(int episodes) {
    return kBanner +
           "Sound configuration loaded\n"
           "MIDAS initialized\n"
           "Timer synchronized\n"
           "Sound effects loaded\n"
           "Keyboard handler initialized\n"
           "Memory allocated\n"
           "Fonts loaded\n"
           "Bitmaps loaded\n"
           "Sine and Cosine tables ready\n"
           "Lights mapped\n"
           "Palette tables loaded \n"
           "Calculating dark floor... OK \n"
           "Options loaded\n" +
           std::to_string(episodes) + " episodes found \n";
}

class StartupTest : public ::testing::Test {
protected:
    // FailureRows also calls this by hand before each row, so it must stay repeatable within one
    // test.
    void SetUp() override {
        dir = make_temp_dir("startup");
        write_fixture_game_dir(dir);
    }
    // Each call overwrites script.txt in the game directory, so a test can run the program more
    // than once. Snapshots named in a script are read back from `dir` too.
    RunResult run(const std::string& script, std::vector<std::string> args = {}) {
        write_bytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        return run_built_program("qz", args, dir, {{"QZ_SCRIPT", dir + "/script.txt"}});
    }
    std::string dir;
};

TEST_F(StartupTest, PrintsEveryLineAndShowsTheLogo) {
    RunResult result = run("wait 100\nsnap logo.png\nquit\n");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.out.substr(0, startup_lines(0).size()), startup_lines(0));
    EXPECT_NE(result.out.find("Thanks for playing QZ"), std::string::npos)
        << "farewell after the quit";

    // The size is asserted before any pixel is read, so the loops below stay inside the picture.
    RgbImage logo;
    ASSERT_TRUE(read_png(dir + "/logo.png", &logo));
    ASSERT_EQ(logo.width, 320);
    ASSERT_EQ(logo.height, 200);
    // Steps of 7 and 11 sample 29 rows by 30 columns, 870 points instead of all 64000, and still
    // reach the last column, 319.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 11) {
            uint8_t expected[3];
            fixture_logo_rgb(fixture_logo_pixel(x, y), expected);
            ASSERT_EQ(logo.at(x, y)[0], expected[0]) << x << "," << y;
            ASSERT_EQ(logo.at(x, y)[2], expected[2]) << x << "," << y;
        }
}

// Waits are in hundredths of a second: the first snapshot comes about 3 s in, the second at 300 +
// 350 = 650, or 6.5 s.
TEST_F(StartupTest, LogoFadesOutAfterFiveSeconds) {
    RunResult result = run("wait 300\nsnap held.png\nwait 350\nsnap after.png\nquit\n");
    ASSERT_EQ(result.status, 0) << result.err;
    RgbImage held, after;
    ASSERT_TRUE(read_png(dir + "/held.png", &held));
    ASSERT_TRUE(read_png(dir + "/after.png", &after));
    EXPECT_GT(held.at(300, 150)[0], 100);  // the bright end of the pattern, still shown
    // Only darker is required, not black, so a snapshot taken partway through the fade passes as
    // well.
    EXPECT_LT(after.at(300, 150)[0], held.at(300, 150)[0]);
}

TEST_F(StartupTest, PauseWaitsForAKeyInTextMode) {
    RunResult result =
        run("wait 300\nsnap waiting.png\ntap enter\nwait 100\nsnap logo.png\nquit\n", {"-p"});
    ASSERT_EQ(result.status, 0) << result.err;
    RgbImage waiting, logo;
    ASSERT_TRUE(read_png(dir + "/waiting.png", &waiting));
    ASSERT_TRUE(read_png(dir + "/logo.png", &logo));
    // The same pixel is bright whenever the logo is up, so zero here means that the key press, not
    // the passing of 3 s, brings the picture.
    EXPECT_EQ(waiting.at(300, 150)[0], 0) << "still in text mode, no picture";
    EXPECT_GT(logo.at(300, 150)[0], 100);
}

// The two directories and the extensionless file `third` make 3. arena.lev has an extension and is
// not counted.
TEST_F(StartupTest, CountsEpisodesIncludingFilesWithoutExtension) {
    fs::create_directories(dir + "/levs/first");
    fs::create_directories(dir + "/levs/Second");
    write_bytes(dir + "/levs/third", {0});
    write_bytes(dir + "/levs/arena.lev", {0});
    RunResult result = run("quit\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, startup_lines(3).size()), startup_lines(3));
}

TEST_F(StartupTest, DamagedSoundFilesAreNamedAndTheGameGoesOn) {
    fs::create_directories(dir + "/wavs");
    fs::create_directories(dir + "/music");
    // The header claims 40 bytes after its first 8, so 48 in all, but the file holds only 12. The
    // 100 zero bytes of klik.wav fail earlier, for lack of a RIFF tag.
    write_bytes(dir + "/wavs/hit.wav", {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E'});
    write_bytes(dir + "/wavs/klik.wav", std::vector<uint8_t>(100, 0));
    write_bytes(dir + "/music/back.s3m", std::vector<uint8_t>(500, 7));
    RunResult result = run("quit\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // One unbroken string, so it also fixes the order: klik before hit, then the music, straight
    // after the timer line. The paths are printed with backslashes although the files are created
    // with forward slashes.
    const std::string expected =
        "Timer synchronized\n"
        "Damaged sound file, not played: wavs\\klik.wav: not a RIFF WAVE file\n"
        "Damaged sound file, not played: wavs\\hit.wav: RIFF size runs past the end of the file\n"
        "Damaged sound file, not played: music\\back.s3m: not a module";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nSound effects loaded\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Thanks for playing QZ"), std::string::npos) << result.out;
}

TEST_F(StartupTest, FailureRows) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything and get the
        // directory as an argument.
        void (*spoil)(const std::string& dir);
        int status;
        std::string out_tail;  // what stdout ends the start-up lines with
        // Compared with the whole of stderr, so an empty string demands that nothing was written
        // there.
        std::string err;
    } cases[] = {
        {"no sound configuration", [](const std::string& d) { fs::remove(d + "/SOUND.CFG"); }, 0,
         kBanner + "Sound configuration not found ! Run SETUP.exe \n", ""},
        {"short sound configuration",
         [](const std::string& d) { write_bytes(d + "/SOUND.CFG", std::vector<uint8_t>(27, 0)); },
         0, kBanner + "Sound configuration not found ! Run SETUP.exe \n", ""},
        {"no keys.tab", [](const std::string& d) { fs::remove(d + "/keys.tab"); }, 1,
         "Sound effects loaded\nKeyboard Handler Not Initialized! \"Keys.tab\" not found\n", ""},
        {"missing picture", [](const std::string& d) { fs::remove(d + "/kvps/floor1.kvp"); }, 1,
         "Fonts loaded\n", "\n Tiedosto kvps\\floor1.kvp puuttuu!"},
        // Every loader's missing-file message is the same, with no line feed after it.
        {"missing font", [](const std::string& d) { fs::remove(d + "/fnts/8x8b.fnt"); }, 1,
         "Memory allocated\n", "\n Tiedosto fnts\\8x8b.fnt puuttuu!"},
        {"missing colour tables", [](const std::string& d) { fs::remove(d + "/palette.tab"); }, 1,
         "Lights mapped\n", "\n Tiedosto palette.tab puuttuu!"},
        {"foreign picture",
         [](const std::string& d) {
             // A GIF signature in place of the picture's own. Unlike a missing file, this is
             // reported on stdout and leaves stderr empty.
             write_bytes(d + "/kvps/bomb.kvp", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0});
         },
         1, "Fonts loaded\nFile is not an KV pic !\n", ""},
    };
    for (const Case& c : cases) {
        // Rebuilds the fixture so that the damage done by one row doesn't carry over into the
        // next.
        SetUp();
        c.spoil(dir);
        RunResult result = run("quit\n");
        EXPECT_EQ(result.status, c.status) << c.what;
        // Without this check, output shorter than the tail would wrap the unsigned subtraction
        // below and make substr throw.
        ASSERT_GE(result.out.size(), c.out_tail.size()) << c.what << ": " << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - c.out_tail.size()), c.out_tail) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
        // Holds for the rows that exit with 0 too: a missing sound configuration ends the run
        // without the farewell.
        EXPECT_EQ(result.out.find("Thanks for playing"), std::string::npos) << c.what;
    }
}

}  // namespace

namespace {

TEST(GeneratedGameDirectory, StartsWithTheRealEpisodeCount) {
    std::string dir = generated_game_dir();
    int episodes = 0;
    // Counts directories only, while the game also counts files without an extension, so the two
    // agree only as long as the generated levs holds no such file.
    for (const auto& entry : fs::directory_iterator(dir + "/levs"))
        if (entry.is_directory()) ++episodes;
    ASSERT_GE(episodes, 2);
    write_bytes(dir + "/quit.txt", {'q', 'u', 'i', 't', '\n'});
    RunResult result = run_built_program("qz", {}, dir, {{"QZ_SCRIPT", dir + "/quit.txt"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, startup_lines(episodes).size()), startup_lines(episodes));
    EXPECT_EQ(result.err, "");
}

}  // namespace

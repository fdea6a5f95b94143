/*
 * Checks what parse_command_line leaves in the global command_line for given argument words. Most
 * cases go through parse(), which resets that global first, so no option leaks from one case into
 * the next. The tests that inspect the words afterwards build argv by hand and call the parser
 * without that reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/command_line.h"

namespace {

// Taking the words by value gives the parser writable buffers that outlive the call. No null
// pointer follows the last word, so argc alone bounds argv.
CommandLine parse(std::vector<std::string> words) {
    command_line = CommandLine{};
    std::vector<char*> argv;
    std::string program = "qz";
    argv.push_back(program.data());
    for (std::string& word : words) argv.push_back(word.data());
    parse_command_line(static_cast<int>(argv.size()), argv.data());
    return command_line;
}

TEST(CommandLine, FrameRateLimits) {
    struct Case {
        std::vector<std::string> words;
        // Both limits are accepted: 30 stays 30, while 29 leaves the default 40. Of two valid
        // rates the last wins.
        int rate;
    } cases[] = {
        {{"-F", "29"}, 40},
        {{"-F", "501"}, 40},
        {{"-F", "30"}, 30},
        {{"-F", "500"}, 500},
        {{"-f", "100"}, 100},
        {{"/F", "100"}, 100},
        {{"-F"}, 40},
        {{"-F", "abc"}, 40},
        {{"-F", "60", "-F", "70"}, 70},
        {{"x", "-F", "45"}, 45},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.words).frame_rate, c.rate) << c.words.size();
}

TEST(CommandLine, ValueWordIsConsumed) {
    // "-F abc" reads 0, ignores it and skips the word, so a following -M still acts.
    CommandLine got = parse({"-F", "-M", "-P"});
    EXPECT_EQ(got.frame_rate, 40);
    EXPECT_EQ(got.map_shows_enemies, 0);  // "-M" was eaten as -F's value
    EXPECT_EQ(got.pause_after_startup, 1);
}

TEST(CommandLine, StartLevelAndFlags) {
    EXPECT_EQ(parse({"-L", "0"}).start_level, 0);
    // The option counts levels from 1 and start_level from 0, so 3 gives 2.
    EXPECT_EQ(parse({"-L", "3"}).start_level, 2);
    EXPECT_EQ(parse({"-L"}).start_level, 0);
    CommandLine both = parse({"-P", "-F", "60", "-m"});
    EXPECT_EQ(both.pause_after_startup, 1);
    EXPECT_EQ(both.frame_rate, 60);
    EXPECT_EQ(both.map_shows_enemies, 1);
    // An unknown option takes no value, so -F is still read.
    EXPECT_EQ(parse({"-Q", "-F", "90"}).frame_rate, 90);
}

TEST(CommandLine, ArgumentsAreUpperCasedInPlace) {
    std::string program = "qz", word = "-m", other = "level";
    char* argv[] = {program.data(), word.data(), other.data()};
    parse_command_line(3, argv);
    EXPECT_EQ(word, "-M");
    EXPECT_EQ(other, "LEVEL");
}

TEST(CommandLine, PortOptionsKeepTheirValuesAsGiven) {
    std::string program = "qz", record = "--record", file = "Games/dm.qzr", f = "-f", rate = "60";
    char* argv[] = {program.data(), record.data(), file.data(), f.data(), rate.data()};
    parse_command_line(5, argv);
    EXPECT_EQ(command_line.record_file, "Games/dm.qzr");
    // The parser had this very buffer, so its mixed case shows that file names escape the
    // upper-casing.
    EXPECT_EQ(file, "Games/dm.qzr");
    EXPECT_EQ(command_line.frame_rate, 60);
    EXPECT_EQ(parse({"--replay", "a.qzr", "--record", "b.qzr"}).replay_file, "a.qzr");
    EXPECT_EQ(parse({"--replay"}).error, "--replay needs a file name");
    EXPECT_EQ(parse({"--unknown", "-F", "50"}).frame_rate, 50);
    EXPECT_EQ(parse({"-F", "50"}).error, "");
}

}  // namespace

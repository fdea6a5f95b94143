// The real program records a scripted game with --record and plays it back with --replay: the
// replay ends with the same frames and state hash, whatever the seed of the run that replays, and
// a file that is no recording is refused in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/test_support.h"

namespace {

class RecordReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game_dir = generated_game_dir(); }

    static RunResult run(const std::vector<std::string>& args,
                         std::map<std::string, std::string> env, const std::string& script) {
        if (!script.empty()) {
            const std::string path = game_dir + "/" + name() + ".txt";
            write_bytes(path, std::vector<uint8_t>(script.begin(), script.end()));
            env["QZ_SCRIPT"] = path;
        }
        return run_built_program("qz", args, game_dir, env, 120);
    }
    static std::string name() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // "levels L, frames F, state HASH" of the line that starts with `what`, or "".
    static std::string summary(const std::string& out, const std::string& what) {
        const std::string head = what + ": levels ";
        const size_t at = out.find(head);
        if (at == std::string::npos) return "";
        const std::string line =
            out.substr(at + what.size() + 2, out.find('\n', at) - at - what.size() - 2);
        // levels, frames and a 16-digit hash, nothing else
        unsigned levels = 0, frames = 0;
        char hash[17] = {};
        if (std::sscanf(line.c_str(), "levels %u, frames %u, state %16[0-9a-f]", &levels, &frames,
                        hash) != 3 ||
            std::strlen(hash) != 16)
            return "";
        return line;
    }

    static std::string game_dir;
};

std::string RecordReplayTest::game_dir;

// Past the logo, then both players move and shoot; the second turns and strafes.
const char* kPlay =
    "wait 700\n"
    "press arrow_up\npress w\nwait 40\npress right_ctrl\npress left_ctrl\nwait 60\n"
    "release arrow_up\npress a\npress left_shift\nwait 50\ntap right_shift\nwait 30\n"
    "release right_ctrl\nrelease w\npress arrow_left\nwait 90\nrelease a\nrelease left_shift\n"
    "release arrow_left\npress arrow_down\nwait 40\nrelease arrow_down\nrelease left_ctrl\n";

TEST_F(RecordReplayTest, AReplayEndsWhereTheRecordedGameEnded) {
    struct Case {
        const char* level;
        const char* ending;  // the quit prompt answered, or the script's end in mid-play
        std::vector<std::string> record_args;
    } cases[] = {
        {"dm:levs\\arena.lev", "press esc\nwait 4\nrelease esc\nwait 10\ntap y\nwait 200\n", {}},
        {"2p:levs\\harbour\\level1.lev", "wait 5\n", {"-F", "60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<std::string> args = c.record_args;
        args.insert(args.end(), {"--record", "game.qzr"});
        const RunResult rec =
            run(args, {{"QZ_TEST_LEVEL", c.level}, {"QZ_TIME_OF_DAY", "10:11:12.13"}},
                std::string(kPlay) + c.ending);
        ASSERT_EQ(rec.status, 0) << rec.out << rec.err;
        const std::string recorded = summary(rec.out, "record");
        ASSERT_NE(recorded, "") << rec.out;
        EXPECT_EQ(recorded.find("frames 0,"), std::string::npos) << recorded;

        // Another seed, another frame rate on the command line: the recording's hold.
        const RunResult play =
            run({"--replay", "game.qzr", "-F", "35"}, {{"QZ_TIME_OF_DAY", "23:59:00.00"}}, "");
        ASSERT_EQ(play.status, 0) << play.out << play.err;
        EXPECT_EQ(summary(play.out, "replay"), recorded) << play.out;
    }
}

TEST_F(RecordReplayTest, WhatIsNoRecordingIsRefusedInOneLine) {
    const RunResult rec =
        run({"--record", "good.qzr"}, {{"QZ_TEST_LEVEL", "dm:levs\\arena.lev"}}, "wait 750\n");
    ASSERT_EQ(rec.status, 0) << rec.out;
    const std::vector<uint8_t> good = read_bytes(game_dir + "/good.qzr");
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> other_version = good;
    other_version[10] ^= 0x40;  // the simulation version after the magic and the format
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"text.qzr", {'h', 'e', 'l', 'l', 'o'}, "not a recorded game"},
        {"cut.qzr", std::vector<uint8_t>(good.begin(), good.end() - 9), "ends inside a level"},
        {"head.qzr", std::vector<uint8_t>(good.begin(), good.begin() + 30), "header"},
        {"tail.qzr", trailing, "bytes after the last level"},
        {"version.qzr", other_version, "plays differently"},
        {"missing.qzr", {}, "cannot read it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string(c.file) != "missing.qzr") write_bytes(game_dir + "/" + c.file, c.bytes);
        const RunResult r = run({"--replay", c.file}, {}, "");
        EXPECT_EQ(r.status, 1);
        const std::string line = std::string("qz: ") + c.file + ": ";
        const size_t at = r.out.find(line);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string rest = r.out.substr(at);
        EXPECT_NE(rest.substr(0, rest.find('\n')).find(c.message), std::string::npos) << rest;
    }
    const RunResult r = run({"--replay"}, {}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("qz: --replay needs a file name\n"), std::string::npos) << r.out;
}

}  // namespace

/*
 * Checks the script parser and the key tables it draws on, without starting the layer. The helpers
 * parse_ok and parse_error each assert the outcome they are named for and return the events or the
 * message. Events are compared by operation, key and time in microseconds, so the tests fix both
 * the order of events and how far each command moves the clock. The last two tests cover key names
 * and the bytes a key sends.
 */
#include <gtest/gtest.h>

#include "platform/scan_codes.h"
#include "platform/script.h"

namespace {

std::vector<ScriptEvent> parse_ok(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(parse_script(text, "s.txt", &script, &error)) << error;
    return script.events;
}

std::string parse_error(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_FALSE(parse_script(text, "s.txt", &script, &error));
    return error;
}

TEST(Script, CommandsBecomeTimedEvents) {
    auto events = parse_ok(
        "# a comment\n"
        "wait 5\n"
        "press arrow_up   # held\n"
        "tap \"left shift\"\n"
        "release 94\n"
        "snap out/a.png\n"
        "quit\n");
    // The comment and the wait make no event of their own, tap makes two, and an End closes the
    // list: 1 + 2 + 1 + 1 + 1 + 1 = 7.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].op, ScriptOp::Press);
    // Key values above 0xFF stand for extended keys: 0x148 is the byte 0x48 with an E0 before it.
    EXPECT_EQ(events[0].key, 0x148);
    EXPECT_EQ(events[0].timeUs, 50000);
    // Lines count from 1 and include comments and waits, so messages match what an editor shows.
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[1].op, ScriptOp::Press);
    EXPECT_EQ(events[1].key, 0x2A);
    EXPECT_EQ(events[2].op, ScriptOp::Release);
    EXPECT_EQ(events[2].timeUs, 60000);  // tap holds the key one hundredth
    EXPECT_EQ(events[3].op, ScriptOp::Release);
    // The number 94 is the game's own code for the key that the script pressed by name as
    // arrow_up.
    EXPECT_EQ(events[3].key, 0x148);
    EXPECT_EQ(events[4].op, ScriptOp::Snap);
    EXPECT_EQ(events[4].file, "out/a.png");
    EXPECT_EQ(events[5].op, ScriptOp::Quit);
    EXPECT_EQ(events[6].op, ScriptOp::End);
    EXPECT_EQ(events[6].timeUs, 60000);
}

TEST(Script, TypeHoldsShiftForCapitalsAndShiftedPunctuation) {
    auto events = parse_ok("type \"Hi!\"\n");
    // H: shift down, h down, h up, shift up; i: down, up; !: shift, 1, 1 up, shift up.
    std::vector<std::pair<ScriptOp, PcKey>> expected = {
        {ScriptOp::Press, 0x2A},   {ScriptOp::Press, 0x23}, {ScriptOp::Release, 0x23},
        {ScriptOp::Release, 0x2A}, {ScriptOp::Press, 0x17}, {ScriptOp::Release, 0x17},
        {ScriptOp::Press, 0x2A},   {ScriptOp::Press, 0x02}, {ScriptOp::Release, 0x02},
        {ScriptOp::Release, 0x2A}, {ScriptOp::End, 0}};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].op, expected[i].first) << i;
        EXPECT_EQ(events[i].key, expected[i].second) << i;
    }
    EXPECT_EQ(events[1].timeUs, 0);
    EXPECT_EQ(events[2].timeUs, 10000);
    // Each character takes two hundredths, one held and one before the next, so the i goes down at
    // 20000 us.
    EXPECT_EQ(events[4].timeUs, 20000);
}

TEST(Script, ErrorsNameTheLine) {
    EXPECT_EQ(parse_error("wait 1\n\njump 3\n"), "s.txt line 3: unknown command 'jump'");
    EXPECT_EQ(parse_error("press hyperspace\n"), "s.txt line 1: unknown key 'hyperspace'");
    EXPECT_EQ(parse_error("wait\n"), "s.txt line 1: wait needs a number of hundredths, not ''");
    EXPECT_EQ(parse_error("wait -3\n"),
              "s.txt line 1: wait needs a number of hundredths, not '-3'");
    EXPECT_EQ(parse_error("tap 105\n"), "s.txt line 1: unknown key '105'");
    EXPECT_EQ(parse_error("snap\n"), "s.txt line 1: snap needs a file name");
    // Waits whose sum would overflow the clock.
    EXPECT_EQ(parse_error("wait 9223372036854775807\n"),
              "s.txt line 1: the script runs longer than 1000 days");
    // Twenty digits do not fit in 64 bits, so this is refused as a number before any length is
    // worked out.
    EXPECT_EQ(parse_error("wait 99999999999999999999\n"),
              "s.txt line 1: wait needs a number of hundredths, not '99999999999999999999'");
    // 8640000000 hundredths are exactly 1000 days and still pass, so the error falls on the second
    // line, for one hundredth more.
    EXPECT_EQ(parse_error("wait 8640000000\nwait 1\n"),
              "s.txt line 2: the script runs longer than 1000 days");
}

TEST(ScanCodes, NamesAndGameCodes) {
    struct Case {
        const char* name;
        PcKey key;
    };
    // Case does not matter, and an underscore works like a space. A single digit names the key
    // with that digit, while longer numbers are the game's codes: "7" gives 0x08 but "28" gives
    // Enter. Codes above 104 and unknown or empty names give 0, which means no key.
    const Case cases[] = {
        {"esc", 0x01},
        {"ENTER", 0x1C},
        {"28", 0x1C},
        {"a", 0x1E},
        {"7", 0x08},
        {"0", 0x0B},
        {"f1", 0x3B},
        {"f10", 0x44},
        {"f11", 0x57},
        {"f12", 0x58},
        {"87", 0x57},
        {"88", 0x58},
        {"89", 0x137},
        {"90", 0x11D},
        {"92", 0x138},
        {"94", 0x148},
        {"102", 0x153},
        {"104", 0x15D},
        {"left ctrl", 0x1D},
        {"right_ctrl", 0x11D},
        {"left shift", 0x2A},
        {"right shift", 0x36},
        {"space", 0x39},
        {"caps lock", 0x3A},
        {"alt", 0x38},
        {"alt gr", 0x138},
        {"home", 0x147},
        {"arrow up", 0x148},
        {"page up", 0x149},
        {"arrow left", 0x14B},
        {"arrow right", 0x14D},
        {"end", 0x14F},
        {"arrow down", 0x150},
        {"page down", 0x151},
        {"insert", 0x152},
        {"delete", 0x153},
        {"tab", 0x0F},
        {"backspace", 0x0E},
        {"keypad enter", 0x11C},
        {"pause", kPcKeyPause},
        {"f13", 0},
        {"105", 0},
        {"", 0},
        {"nope", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pc_key_from_name(c.name), c.key) << c.name;
}

TEST(ScanCodes, MakeAndBreakBytes) {
    // Six bytes hold the longest answer, the one for pause.
    uint8_t bytes[6];
    ASSERT_EQ(pc_key_bytes(0x1E, true, bytes), 1);
    EXPECT_EQ(bytes[0], 0x1E);
    ASSERT_EQ(pc_key_bytes(0x1E, false, bytes), 1);
    EXPECT_EQ(bytes[0], 0x9E);
    ASSERT_EQ(pc_key_bytes(0x148, true, bytes), 2);
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(bytes[1], 0x48);
    ASSERT_EQ(pc_key_bytes(0x148, false, bytes), 2);
    // The break bit goes on the second byte, 0x48 to 0xC8; the prefix stays as it is.
    EXPECT_EQ(bytes[1], 0xC8);
    ASSERT_EQ(pc_key_bytes(kPcKeyPause, true, bytes), 6);
    const uint8_t pause[6] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), std::vector<uint8_t>(pause, pause + 6));
    // The press has already sent the breaks as well, so the release has nothing to add.
    EXPECT_EQ(pc_key_bytes(kPcKeyPause, false, bytes), 0);
}

}  // namespace

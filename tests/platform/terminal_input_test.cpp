/*
 * Checks how bytes read from a terminal become keys. terminal_decode takes what it can from the
 * front of the pending string and leaves an unfinished sequence there for the next read. Its flag
 * says whether the input has paused, which settles if an Esc stands alone.
 */
#include "platform/terminal_input.h"

#include <gtest/gtest.h>

namespace {

std::vector<PcKey> keys_of(const std::vector<TypedKey>& typed) {
    std::vector<PcKey> out;
    for (const TypedKey& key : typed) out.push_back(key.key);
    return out;
}

TEST(TerminalInput, BytesBecomeKeys) {
    struct Case {
        const char* bytes;
        std::vector<PcKey> keys;
    };
    const Case cases[] = {
        {"a", {0x1E}},
        {"\r", {0x1C}},
        {"\n", {0x1C}},
        {"\x7f", {0x0E}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x148, 0x150, 0x14D, 0x14B}},
        {"\x1bOP\x1b[24~", {0x3B, 0x58}},
        {"\x1b[3~x", {0x153, 0x2D}},
        {"\x1b[99~q", {0x10}},  // an unknown sequence is dropped whole
        {"\x1b", {0x01}},       // a lone Esc once nothing more comes
    };
    for (const Case& c : cases) {
        std::string pending = c.bytes;
        EXPECT_EQ(keys_of(terminal_decode(pending, true)), c.keys) << c.bytes;
        // With the flag set nothing may be left over, not even a lone Esc.
        EXPECT_TRUE(pending.empty());
    }
}

TEST(TerminalInput, ShiftCtrlAndSplitSequences) {
    // A terminal sends Ctrl+A as byte 1, so it must come back as the A key with ctrl; the question
    // mark is the slash key with shift.
    std::string pending = "A?\x01";
    std::vector<TypedKey> typed = terminal_decode(pending, true);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_TRUE(typed[0].shift);
    EXPECT_EQ(typed[1].key, 0x35);
    EXPECT_TRUE(typed[1].shift);
    EXPECT_EQ(typed[2].key, 0x1E);
    EXPECT_TRUE(typed[2].ctrl);

    // An arrow whose bytes arrive in two reads is one key, not Esc and letters.
    pending = "\x1b[";
    EXPECT_TRUE(terminal_decode(pending, false).empty());
    EXPECT_EQ(pending, "\x1b[");
    pending += "A";
    EXPECT_EQ(keys_of(terminal_decode(pending, false)), std::vector<PcKey>{0x148});
}

}  // namespace

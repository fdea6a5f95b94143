#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/input/key_table.h"
#include "game/input/keyboard.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform_init());
        dir = make_temp_dir("keys");
        write_fixture_game_dir(dir);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        keyboard = KeyboardHandler{};
        current_keyboard = nullptr;
        keyboard.install(0);
    }
    void TearDown() override {
        keyboard.remove();
        platform_shutdown();
    }
    void bytes(std::initializer_list<int> stream) {
        for (int b : stream) on_key_interrupt(static_cast<uint8_t>(b));
    }
    std::vector<int> drain() {
        std::vector<int> got;
        while (char_waiting()) got.push_back(read_char());
        return got;
    }
    std::string dir;
};

TEST_F(KeyboardTest, InstallHooksTheRoutine) {
    EXPECT_EQ(keyboard_routine(), &on_key_interrupt);
    EXPECT_EQ(current_keyboard, &keyboard);
}

TEST_F(KeyboardTest, ExtendedKeysTakeCodesFrom87) {
    bytes({0xE0, 0x48});
    EXPECT_EQ(KeyState[94], 1);
    EXPECT_EQ(KeyState[0x48], 0);
    EXPECT_EQ(drain(), (std::vector<int>{0, 94}));  // the fixture's 0 + code pair for Up
    bytes({0xE0, 0xC8});
    EXPECT_EQ(KeyState[94], 0);
    // AltGr (38h) becomes 92 = 5Ch, which is also in the list (right Windows): the search is by
    // the scan code, not by the code found so far.
    bytes({0xE0, 0x38});
    EXPECT_EQ(KeyState[92], 1);
    EXPECT_EQ(KeyState[103], 0);
    bytes({0xE0, 0xB8});
    // A prefixed code absent from the list stays itself: the extra Shift some keyboards send.
    bytes({0xE0, 0x2A});
    EXPECT_EQ(KeyState[42], 1);
    bytes({0xE0, 0xAA});
    EXPECT_EQ(KeyState[42], 0);
    // E1 is no prefix: it is the break code of 61h & 7Fh.
    KeyState[0x61] = 1;
    bytes({0xE1});
    EXPECT_EQ(KeyState[0x61], 0);
}

TEST_F(KeyboardTest, TablesFollowTheModifiers) {
    bytes({0x1E, 0x9E});                          // a
    bytes({0x2A, 0x1E, 0x9E, 0xAA});              // Shift+a
    bytes({0x1D, 0x1E, 0x9E, 0x9D});              // Ctrl+a
    bytes({0x38, 0x1D, 0x1E, 0x9E, 0x9D, 0xB8});  // Alt+Ctrl+a: Alt wins
    std::vector<int> got = drain();
    // Modifier keys queue their own 0 + code pairs; keep only what the letter gave.
    std::vector<int> letters;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == 0) {
            int code = got[++i];
            if (code == 0x1E) letters.push_back(-code);
            continue;
        }
        letters.push_back(got[i]);
    }
    EXPECT_EQ(letters, (std::vector<int>{'a', 'A', 1, -0x1E}));
}

TEST_F(KeyboardTest, QueueHolds255AndCutsAPairWhenOneSlotIsLeft) {
    for (int i = 0; i < 300; ++i) bytes({0x1E});
    std::vector<int> got = drain();
    EXPECT_EQ(got.size(), 255u);
    for (int i = 0; i < 254; ++i) bytes({0x1E});
    bytes({0x3B});  // F1 gives 0 + 3Bh; only the 0 fits
    got = drain();
    ASSERT_EQ(got.size(), 255u);
    EXPECT_EQ(got.back(), 0);
    EXPECT_EQ(KeyState[0x3B], 1);
}

TEST_F(KeyboardTest, FlushDropsTheQueue) {
    bytes({0x1E, 0x30});
    EXPECT_EQ(char_waiting(), 1);
    flush();
    EXPECT_EQ(char_waiting(), 0);
}

TEST_F(KeyboardTest, KeyNames) {
    EXPECT_EQ(key_name(94), "arrow up");
    EXPECT_EQ(key_name(92), "alt gr");
    EXPECT_EQ(key_name(30), "a");
    EXPECT_EQ(key_name(0x3B), "");  // entry with low byte 0
    EXPECT_EQ(key_name(pad_key(0, kPadA)), "pad 1 a");
    EXPECT_EQ(key_name(pad_key(1, kPadLeft)), "pad 2 left");
    EXPECT_EQ(key_name(pad_key(3, kPadLeftStickDown)), "pad 4 ls down");
    EXPECT_EQ(key_name(pad_key(0, 31)), "");  // no control has that number
}

TEST_F(KeyboardTest, PadControlsAreKeysAboveTheKeyboardsAndTheFirstPadWorksTheMenus) {
    EXPECT_EQ(pad_set_routine(on_pad_control), &on_pad_control);  // installed with the keyboard
    // In the menus: the first pad's A is Enter and its d-pad the arrows, and nothing else.
    on_pad_control(0, kPadA, true);
    EXPECT_EQ(KeyState[kKeyEnter], 1);
    EXPECT_EQ(KeyState[pad_key(0, kPadA)], 0);
    EXPECT_EQ(drain().size(), 1u);  // Enter's character
    on_pad_control(0, kPadA, false);
    EXPECT_EQ(KeyState[kKeyEnter], 0);
    on_pad_control(0, kPadUp, true);
    EXPECT_EQ(KeyState[kKeyUp], 1);
    EXPECT_EQ(drain(), (std::vector<int>{0, 94}));  // as the keyboard's Up queues it
    // Play starts with the d-pad held: its arrow is let go, and from now on it is itself.
    set_pad_menu_keys(false);
    EXPECT_EQ(KeyState[kKeyUp], 0);
    on_pad_control(0, kPadUp, false);
    on_pad_control(0, kPadUp, true);
    EXPECT_EQ(KeyState[pad_key(0, kPadUp)], 1);
    EXPECT_EQ(KeyState[kKeyUp], 0);
    // Back in the menus, the release of a control pressed in play is still the control's.
    set_pad_menu_keys(true);
    on_pad_control(0, kPadUp, false);
    EXPECT_EQ(KeyState[pad_key(0, kPadUp)], 0);
    // Other pads never stand for menu keys; the last slot's last control is still inside KeyState.
    on_pad_control(1, kPadB, true);
    EXPECT_EQ(KeyState[pad_key(1, kPadB)], 1);
    EXPECT_EQ(KeyState[kKeyEsc], 0);
    on_pad_control(kPadSlots - 1, kPadRightTrigger, true);
    EXPECT_TRUE(key_held(pad_key(kPadSlots - 1, kPadRightTrigger)));
    EXPECT_FALSE(key_held(kKeyStateSize));
    EXPECT_TRUE(drain().empty());
}

TEST_F(KeyboardTest, PauseKeyIsSeenOnceInItsSixBytes) {
    pause_pressed = 0;
    bytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    EXPECT_EQ(pause_pressed, 1);
    pause_pressed = 0;
    // Ctrl and Num Lock pressed as themselves are no Pause.
    bytes({0x1D, 0x45, 0xC5, 0x9D});
    EXPECT_EQ(pause_pressed, 0);
}

TEST_F(KeyboardTest, EscWithBothShiftsEndsTheProgram) {
    bytes({0x01, 0x2A});  // two of the three do nothing
    bytes({0x81, 0x36});
    EXPECT_EXIT(bytes({0x01}), ::testing::ExitedWithCode(1), "");
}

TEST(KeyTable, RefusesMissingAndMalformedFiles) {
    std::string dir = make_temp_dir("keytab");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    KeyTable missing;
    EXPECT_EQ(load_key_table(missing, "keys.tab"), 1);

    KeyTableContents contents{};
    contents.extended = {0x1D};
    std::vector<uint8_t> good = encode_key_table(contents);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"last table short", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"offset outside",
         [&] {
             auto b = good;
             b[10] = 0xFF;
             b[11] = 0x7F;
             return b;
         }()},
        {"negative offset",
         [&] {
             auto b = good;
             b[5] = 0xFF;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        write_bytes(dir + "/keys.tab", c.bytes);
        KeyTable table;
        EXPECT_EQ(load_key_table(table, "keys.tab"), 1) << c.what;
    }
    write_bytes(dir + "/KEYS.TAB", good);
    std::remove((dir + "/keys.tab").c_str());
    KeyTable table;
    EXPECT_EQ(load_key_table(table, "keys.tab"), 0);  // found whatever its case
    EXPECT_EQ(table.extended_count, 1);
}

}  // namespace

// keys.tab and options.cfg as shipped, read back through the game's loaders and its keyboard
// routine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "game/core/options.h"
#include "game/input/keyboard.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/keys_gen.h"
#include "tools/qzdata/options_gen.h"

namespace {

// Loads the generated keys.tab into the game's keyboard handler and makes it the current one.
class ShippedKeys : public ::testing::Test {
protected:
    // The keyboard object is not a member of the fixture and outlives each test, so its table,
    // queue positions and key states are all reset here. A failed ASSERT ends the set-up, and the
    // test body is then not run.
    void SetUp() override {
        dir_ = make_temp_dir("keys");
        ASSERT_TRUE(generate_key_table(dir_));
        keyboard.table = KeyTable();
        ASSERT_EQ(load_key_table(keyboard.table, (dir_ + "/keys.tab").c_str()), 0);
        keyboard.write_index = keyboard.read_index = 0;
        std::memset(keyboard.key_state, 0, sizeof keyboard.key_state);
        current_keyboard = &keyboard;
    }
    // Also runs after a failed set-up, so no later test finds this keyboard still current.
    void TearDown() override { current_keyboard = nullptr; }
    // The bytes a key press queues.
    std::vector<int> press(const std::vector<int>& bytes) {
        // Drops what earlier presses left in the queue, so the result holds only what these bytes
        // produce. Keys are not let go here: the bytes must include the releases if a key is to
        // come up again.
        keyboard.flush();
        for (int b : bytes) on_key_interrupt(static_cast<uint8_t>(b));
        std::vector<int> queued;
        while (char_waiting()) queued.push_back(read_char());
        return queued;
    }
    std::string dir_;
};

}  // namespace

TEST_F(ShippedKeys, ExtendedListIsTheOneTheKeyNamesNeed) {
    const uint8_t expected[] = {0x1C, 0x35, 0x37, 0x1D, 0x5B, 0x38, 0x47, 0x48, 0x49,
                                0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x5C, 0x5D};
    // The count is checked before the bytes, since memcmp looks at exactly the 18 in expected. The
    // order of the list has to match as well.
    ASSERT_EQ(keyboard.table.extended_count, 18);
    EXPECT_EQ(std::memcmp(keyboard.table.extended, expected, sizeof expected), 0);
}

TEST_F(ShippedKeys, KeysQueueWhatAUsKeyboardTypes) {
    // A release is the key's code plus 0x80 and queues nothing: 0x1E then 0x9E gives a single 'a'.
    // The 0xE0 prefix adds no entry of its own either, so keypad enter queues just 13.
    struct Case {
        const char* what;
        std::vector<int> bytes;
        std::vector<int> queued;
    } cases[] = {
        {"a", {0x1E, 0x9E}, {'a'}},
        // Keys without a character, the modifiers too, queue 0 and their scan code.
        {"shift a", {0x2A, 0x1E, 0x9E, 0xAA}, {0, 0x2A, 'A'}},
        {"right shift 1", {0x36, 0x02, 0x82, 0xB6}, {0, 0x36, '!'}},
        {"ctrl c", {0x1D, 0x2E, 0xAE, 0x9D}, {0, 0x1D, 3}},
        {"alt x gives the pair", {0x38, 0x2D, 0xAD, 0xB8}, {0, 0x38, 0, 0x2D}},
        {"slash and question mark", {0x35, 0xB5, 0x2A, 0x35, 0xB5, 0xAA}, {'/', 0, 0x2A, '?'}},
        {"space", {0x39, 0xB9}, {' '}},
        {"enter", {0x1C, 0x9C}, {13}},
        {"keypad enter", {0xE0, 0x1C, 0xE0, 0x9C}, {13}},
        {"esc", {0x01, 0x81}, {27}},
        {"backspace", {0x0E, 0x8E}, {8}},
        {"arrow up", {0xE0, 0x48, 0xE0, 0xC8}, {0, 0x48}},
        {"delete", {0xE0, 0x53, 0xE0, 0xD3}, {0, 0x53}},
        {"f1", {0x3B, 0xBB}, {0, 0x3B}},
        {"keypad 7", {0x47, 0xC7}, {'7'}},
        {"left shift alone", {0x2A, 0xAA}, {0, 0x2A}},
        {"alt gr alone", {0xE0, 0x38, 0xE0, 0xB8}, {0, 0x38}},
        {"right ctrl alone", {0xE0, 0x1D, 0xE0, 0x9D}, {0, 0x1D}},
        {"home", {0xE0, 0x47, 0xE0, 0xC7}, {0, 0x47}},
    };
    // Key states are cleared once per test, not per row, so each row releases all it pressed; a
    // shift left down would carry over into the next one.
    for (const Case& c : cases) EXPECT_EQ(press(c.bytes), c.queued) << c.what;
}

TEST_F(ShippedKeys, ExtendedKeysSetTheirOwnCodes) {
    press({0xE0, 0x48});
    EXPECT_EQ(KeyState[kKeyUp], 1);
    EXPECT_EQ(KeyState[0x48], 0);  // not keypad 8
    press({0xE0, 0xC8});
    EXPECT_EQ(KeyState[kKeyUp], 0);
    // The same second byte without the prefix is the left key, so both slots are checked: the
    // right one is set and the left one stays 0.
    press({0xE0, 0x1D});
    EXPECT_EQ(KeyState[kKeyRightCtrl], 1);
    EXPECT_EQ(KeyState[kKeyLeftCtrl], 0);
    // Every key the key-name table names arrives under its own code.
    const struct {
        int scan, code;
    } named[] = {{0x38, kKeyAltGr},  {0x47, kKeyHome},  {0x49, kKeyPageUp}, {0x4B, kKeyLeft},
                 {0x4D, kKeyRight},  {0x4F, kKeyEnd},   {0x50, kKeyDown},   {0x51, kKeyPageDown},
                 {0x52, kKeyInsert}, {0x53, kKeyDelete}};
    for (auto k : named) {
        // The presses in this loop are never released, so the state is cleared before each one;
        // otherwise a key from an earlier round could still read as down.
        std::memset(keyboard.key_state, 0, sizeof keyboard.key_state);
        press({0xE0, k.scan});
        EXPECT_EQ(KeyState[k.code], 1) << key_name(k.code);
    }
}

TEST_F(ShippedKeys, ShippedOptionsBindSevenDistinctNamedKeysPerPlayer) {
    ASSERT_TRUE(generate_options(dir_));
    // The levels are needed only for the check that the level named in dm_level exists under levs.
    ASSERT_TRUE(generate_levels(dir_));
    // load_options takes no path, so the test moves into the generated directory and back again.
    // The working directory belongs to the whole process, and later tests would otherwise run from
    // here. getcwd allocates the buffer itself, hence the free.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    reset_options();
    load_options();
    ASSERT_EQ(chdir(previous), 0);
    free(previous);

    EXPECT_EQ(std::filesystem::file_size(dir_ + "/options.cfg"), 121u);
    EXPECT_STREQ(options.name1, "player1");
    EXPECT_STREQ(options.name2, "player2");
    EXPECT_EQ(options.darkness, 1);
    EXPECT_EQ(options.lights, 1);
    EXPECT_EQ(options.shadows, 1);
    EXPECT_EQ(options.music_volume, 63);
    EXPECT_EQ(options.effect_volume, 63);
    EXPECT_EQ(options.dm_enemies, 1);
    EXPECT_EQ(options.dm_list, 0);
    EXPECT_EQ(options.dm_moving, 2);
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/levs/" + options.dm_level)) << options.dm_level;

    const KeyBindings one{kKeyLeft,      kKeyRight,      kKeyUp,   kKeyDown,
                          kKeyRightCtrl, kKeyRightShift, kKeyAltGr};
    // Compares all seven codes at once, so the initializer above must keep the order of the fields
    // in KeyBindings.
    EXPECT_EQ(std::memcmp(&options.keys1, &one, sizeof one), 0);
    // Reads the second player's codes by position, counting from turn_ccw. A field added or moved
    // in KeyBindings shifts these indexes and those of the loop below.
    const int32_t* two = &options.keys2.turn_ccw;
    EXPECT_EQ(key_name(two[0]), "a");
    EXPECT_EQ(key_name(two[1]), "d");
    EXPECT_EQ(key_name(two[2]), "w");
    EXPECT_EQ(key_name(two[3]), "s");
    EXPECT_EQ(two[4], kKeyLeftCtrl);
    EXPECT_EQ(two[5], kKeyTab);
    // Both players play on one keyboard at once: no key may serve two controls.
    std::set<int32_t> used;
    // One set serves both players, so all 14 codes must differ. insert gives false in second for a
    // code already seen, whether it came from the same player or the other.
    for (const KeyBindings* set : {&options.keys1, &options.keys2}) {
        const int32_t* code = &set->turn_ccw;
        for (int slot = 0; slot < 7; ++slot) {
            EXPECT_FALSE(key_name(code[slot]).empty()) << code[slot];
            EXPECT_TRUE(used.insert(code[slot]).second) << code[slot];
        }
    }
}

TEST(ShippedSettings, TwoRunsWriteTheSameBytes) {
    std::string a = make_temp_dir("settings_a"), b = make_temp_dir("settings_b");
    // Each run gets its own directory, so the second cannot find or reuse the files of the first.
    for (const std::string& dir : {a, b}) {
        ASSERT_TRUE(generate_key_table(dir));
        ASSERT_TRUE(generate_options(dir));
    }
    for (const char* name : {"/keys.tab", "/options.cfg"})
        EXPECT_TRUE(read_bytes(a + name) == read_bytes(b + name)) << name;
}

TEST(ShippedSettings, UnwritableDirectoryFailsCleanly) {
    // A directory that cannot exist: its parent is an ordinary file.
    std::string blocker = make_temp_dir("unwritable") + "/file";
    write_bytes(blocker, {1});
    // A path below an ordinary file cannot be created even by root, which permission bits alone
    // would not ensure. Each generator has to report this by returning false; an exception would
    // fail the test.
    std::string dir = blocker + "/game";
    EXPECT_FALSE(generate_key_table(dir));
    EXPECT_FALSE(generate_options(dir));
    EXPECT_FALSE(generate_levels(dir));
}

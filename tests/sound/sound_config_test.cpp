/*
 * Checks the sound configuration file: its exact bytes, a write and read back, and what happens
 * when it is missing, short or too long. The tests name the file relative to the current
 * directory, so the temporary one has to be entered first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound/kit/midas.h"
#include "sound/kit/sound_config.h"
#include "tests/support/test_support.h"

namespace {

// A file that can't be opened gives an empty vector, so a comparison fails instead of crashing.
std::vector<uint8_t> file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(SoundConfig, TwentyEightLittleEndianBytes) {
    ScopedTempCwd dir("sound");
    SoundConfig c;
    c.device = 2;
    c.cardType = -1;
    c.port = -1;
    c.irq = 7;
    c.dma = -1;
    c.mixingRate = 44100;
    c.outputMode = kOutput16Bit | kOutputStereo;
    ASSERT_TRUE(write_sound_config("SOUND.CFG", c));
    // Seven 32-bit fields in the order they are set above. -1 becomes four 0xFF bytes, 44100 is
    // 0xAC44 and so starts 0x44, 0xAC, and the two mode flags together make 10.
    const std::vector<uint8_t> expected = {2,    0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 7, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF,
                                           0x44, 0xAC, 0, 0, 10,   0,    0,    0};
    EXPECT_EQ(file_bytes("SOUND.CFG"), expected);
    SoundConfig back;
    ASSERT_TRUE(read_sound_config("sound.cfg", &back));  // the game's spelling finds setup's file
    EXPECT_EQ(back.device, 2);
    EXPECT_EQ(back.cardType, -1);
    EXPECT_EQ(back.irq, 7);
    EXPECT_EQ(back.mixingRate, 44100);
    EXPECT_EQ(back.outputMode, 10);
}

TEST(SoundConfig, ShortOrMissingFileFailsLongerIsRead) {
    ScopedTempCwd dir("sound");
    SoundConfig c;
    EXPECT_FALSE(read_sound_config("sound.cfg", &c));
    // One byte under the full 28.
    std::vector<uint8_t> bytes(27, 0);
    write_bytes("SOUND.CFG", bytes);
    EXPECT_FALSE(read_sound_config("sound.cfg", &c));
    MIDASstartup();
    EXPECT_EQ(MIDASloadConfig("sound.cfg"), 0);
    // Twelve bytes more than needed. The rate is the sixth field, so it starts at offset 5 * 4 =
    // 20.
    bytes.assign(40, 0);
    bytes[20] = 0x22;
    bytes[21] = 0x56;  // 22050
    write_bytes("SOUND.CFG", bytes);
    ASSERT_TRUE(read_sound_config("sound.cfg", &c));
    EXPECT_EQ(c.mixingRate, 22050);
    EXPECT_EQ(MIDASloadConfig("sound.cfg"), 1);
    EXPECT_EQ(midas_config().mixingRate, 22050);
    MIDASclose();
}

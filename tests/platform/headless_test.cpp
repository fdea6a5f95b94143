/*
 * Checks the headless layer from end to end: scripted keys, typematic repeat, timer, clock,
 * snapshots and recorded sound, all in virtual time. Most tests pass a script and a setup function
 * to run_headless and then compare the log or the files it left with exact numbers. Those that
 * need no script, or expect the process to end, call platform_init themselves. Callbacks are plain
 * functions and leave their results in file-level variables, which a test resets before it starts
 * the layer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "tests/platform/headless_fixture.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> bytes_of(const HeadlessRun& run) {
    std::vector<uint8_t> out;
    for (const LoggedByte& logged : run.bytes) out.push_back(logged.byte);
    return out;
}

int count_byte(const HeadlessRun& run, uint8_t byte) {
    int count = 0;
    for (const LoggedByte& logged : run.bytes) count += logged.byte == byte;
    return count;
}

TEST(Headless, ScriptedKeysArriveAsSetOneBytes) {
    HeadlessRun run =
        run_headless("tap a\ntap arrow_up\npress pause\nrelease pause\ntap right_ctrl\n");
    // A break is the make with the top bit set, so 0x1E is followed by 0x9E. Extended keys carry
    // an E0 before both bytes. Pause sends its six bytes on the press and nothing on the release.
    std::vector<uint8_t> expected = {0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8, 0xE1, 0x1D,
                                     0x45, 0xE1, 0x9D, 0xC5, 0xE0, 0x1D, 0xE0, 0x9D};
    EXPECT_EQ(bytes_of(run), expected);
    EXPECT_EQ(run.bytes[1].timeUs, 10000u);  // a tap lasts one hundredth
    // Three taps of one hundredth each; pressing and releasing pause takes no time.
    EXPECT_EQ(run.endHundredths, 3u);
}

TEST(Headless, QuitEndsTheRunAtOnce) {
    HeadlessRun run = run_headless("tap a\nquit\nwait 100\ntap b\n");
    EXPECT_EQ(bytes_of(run), (std::vector<uint8_t>{0x1E, 0x9E}));
    // The clock stands where the tap ended: neither the wait nor the second tap after quit is
    // played.
    EXPECT_EQ(run.endHundredths, 1u);
}

TEST(Headless, HeldKeyRepeatsAfterTheDelayAtTheRate) {
    // Default: 500 ms, then 10.9 a second: repeats at 500, 591.7, 683.5, 775.2, 867.0, 958.7 ms.
    HeadlessRun run = run_headless("press a\nwait 100\nrelease a\n");
    std::vector<uint32_t> makes;
    // The log holds whole hundredths scaled to microseconds, so the repeat due at 591.7 ms is
    // stored as 590000 and comes out here as 59.
    for (const LoggedByte& logged : run.bytes)
        if (logged.byte == 0x1E) makes.push_back(logged.timeUs / 10000);
    EXPECT_EQ(makes, (std::vector<uint32_t>{0, 50, 59, 68, 77, 86, 95}));
    EXPECT_EQ(count_byte(run, 0x9E), 1);

    // The game's setting: 250 ms, then 30 a second: 23 repeats before the release at 1 s.
    HeadlessRun fast =
        run_headless("press a\nwait 100\nrelease a\n", [] { keyboard_set_typematic(0, 0); });
    // Repeats fall at 250 ms plus multiples of 33.3 ms. The 23rd comes at 983.3 ms, and the next
    // would be at 1016.7 ms, after the release.
    EXPECT_EQ(count_byte(fast, 0x1E), 1 + 23);
    // Slowest: 1 s, then 2 a second: nothing before 1 s, repeats at 1.0, 1.5, 2.0 s.
    HeadlessRun slow =
        run_headless("press a\nwait 201\nrelease a\n", [] { keyboard_set_typematic(3, 31); });
    // The script waits 201 hundredths, not 200, so that the repeat due at 2.0 s clearly comes
    // before the release.
    EXPECT_EQ(count_byte(slow, 0x1E), 1 + 3);
}

// A second key takes the repeat over for good: the first stays held for another second after the
// second is let go, yet does not start again.
TEST(Headless, OnlyTheLastKeyPressedRepeats) {
    HeadlessRun run = run_headless(
        "press a\nwait 10\npress arrow_up\nwait 90\nrelease arrow_up\nwait 100\nrelease a\n");
    EXPECT_EQ(count_byte(run, 0x1E), 1);
    // arrow up: the make at 0.1 s and repeats from 0.6 s to 1.0 s, each E0-prefixed.
    EXPECT_EQ(count_byte(run, 0x48), 1 + 5);
    // Six makes and one break of the arrow, each with its own prefix; the plain key adds none.
    EXPECT_EQ(count_byte(run, 0xE0), 1 + 5 + 1);
}

// Both runs share one process, so this also fails if key or repeat state from the first leaks into
// the second.
TEST(Headless, SameScriptSameRun) {
    const char* script =
        "press left_shift\ntype \"Qz 1!\"\nwait 73\nrelease left_shift\ntap 104\nwait 3\n";
    HeadlessRun first = run_headless(script, [] { keyboard_set_typematic(0, 5); });
    HeadlessRun second = run_headless(script, [] { keyboard_set_typematic(0, 5); });
    EXPECT_EQ(first.bytes, second.bytes);
    // Two empty logs would compare equal, so make sure that something was recorded.
    EXPECT_GT(first.bytes.size(), 10u);
}

// The timer takes a plain function, which cannot carry a count of its own. Each test sets this to
// zero before its timer starts.
int ticks_seen = 0;

void count_tick() { ++ticks_seen; }

TEST(Headless, TimerAndClockRunInVirtualTime) {
    ticks_seen = 0;
    HeadlessRun run = run_headless("wait 100\n", [] { timer_start(40000, count_tick); });
    // The rate is given in thousandths of a hertz, so 40000 means a tick every 25 ms. The 40th is
    // due at exactly 1 s and must still run before the script ends.
    EXPECT_EQ(ticks_seen, 40);
    EXPECT_EQ(run.endHundredths, 100u);

    ticks_seen = 0;
    run_headless("wait 250\n", [] {
        timer_start(70086, count_tick);  // 70.086 Hz: 175 ticks in 2.5 s
    });
    EXPECT_EQ(ticks_seen, 175);
}

TEST(Headless, LeavingTheWindowStopsTheClockAndTheTimerUntilBack) {
    ticks_seen = 0;
    HeadlessRun run = run_headless("press a\nwait 100\nleave\nwait 300\nback\nwait 100\n",
                                   [] { timer_start(40000, count_tick); });
    // Four seconds passed for the layer, two for the game.
    EXPECT_EQ(ticks_seen, 80);
    EXPECT_EQ(run.endHundredths, 200u);
    // The key held when the player left goes up then, not when the script ends.
    ASSERT_FALSE(run.bytes.empty());
    // The script never releases the key, so this break can only come from leaving. Its time is
    // that of the leave, one second in.
    EXPECT_EQ(run.bytes.back().byte, 0x9E);
    EXPECT_EQ(run.bytes.back().timeUs, 1000000u);
    EXPECT_FALSE(platform_window_left());
}

TEST(Headless, RetraceWaitsForTheNextSeventieth) {
    setenv("QZ_PLATFORM", "headless", 1);
    ASSERT_TRUE(platform_init());
    // With no script set, these calls are what moves the clock. Seventy must make a full second:
    // periods cut to 14285 us and added up would reach only 999950 us, which reads as 99
    // hundredths.
    for (int i = 0; i < 70; ++i) wait_vertical_retrace();
    EXPECT_EQ(clock_hundredths(), 100u);
    platform_shutdown();
}

TEST(Headless, TimeOfDayStartsWhereTheVariableSays) {
    TimeOfDay seen{};
    setenv("QZ_PLATFORM", "headless", 1);
    setenv("QZ_TIME_OF_DAY", "23:59:59.50", 1);
    ASSERT_TRUE(platform_init());
    for (int i = 0; i < 150; ++i) idle();  // one hundredth a turn with nothing else due
    seen = time_of_day();
    platform_shutdown();
    unsetenv("QZ_TIME_OF_DAY");
    // 150 hundredths after 23:59:59.50 is 00:00:01.00, so the time of day must wrap at midnight.
    EXPECT_EQ(seen.hours, 0);
    EXPECT_EQ(seen.minutes, 0);
    EXPECT_EQ(seen.seconds, 1);
    EXPECT_EQ(seen.hundredths, 0);

    // With the variable gone, the day starts at 00:00:00.00.
    ASSERT_TRUE(platform_init());
    TimeOfDay midnight = time_of_day();
    platform_shutdown();
    EXPECT_EQ(midnight.hours + midnight.minutes + midnight.seconds + midnight.hundredths, 0);

    setenv("QZ_TIME_OF_DAY", "24:00:00.00", 1);
    testing::internal::CaptureStderr();
    // Hour 24 is out of range. The start fails with a return value here, whereas a bad script ends
    // the process.
    EXPECT_FALSE(platform_init());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "QZ_TIME_OF_DAY must be HH:MM:SS.CC, not \"24:00:00.00\"\n");
    unsetenv("QZ_TIME_OF_DAY");
}

TEST(Headless, ScriptErrorEndsWithStatusTwo) {
    std::string dir = make_temp_dir("platform_bad_script");
    write_bytes(dir + "/bad.txt",
                {'w', 'a', 'i', 't', ' ', '1', '\n', 'p', 'r', 'e', 's', 's', ' ', 'x', 'y', '\n'});
    setenv("QZ_PLATFORM", "headless", 1);
    setenv("QZ_SCRIPT", (dir + "/bad.txt").c_str(), 1);
    EXPECT_EXIT(platform_init(), testing::ExitedWithCode(2), "bad.txt line 2: unknown key 'xy'");
    unsetenv("QZ_SCRIPT");
}

TEST(Headless, SnapWritesTheDisplayThroughTheColourRegisters) {
    std::string dir = make_temp_dir("platform_snap");
    std::string graphics = dir + "/graphics.png", text = dir + "/text.png";
    // No graphics mode is set in this run. The snapshot must still be a 320 by 200 picture, and
    // stay black although a colour register was written.
    run_headless("snap " + text + "\n", [] {
        vga_dac_write_index(0);
        vga_dac_write(63);
    });
    // run_headless calls the setup before the first idle(), so the picture and the colours are in
    // place when the snap falls due at time zero.
    run_headless("snap " + graphics + "\n", [] {
        video_bios_set_mode(0x13);
        uint8_t* video = video_memory();
        // Each pixel holds x + y modulo 256, so every register gets used. The bottom right corner,
        // 319 + 199 = 518, holds 6.
        for (int i = 0; i < kScreenBytes; ++i)
            video[i] = static_cast<uint8_t>((i % 320 + i / 320) & 255);
        vga_dac_write_index(0);
        for (int i = 0; i < 256; ++i) {
            vga_dac_write(static_cast<uint8_t>(i & 63));
            vga_dac_write(static_cast<uint8_t>(63 - (i & 63)));
            // The two top bits are noise the layer must drop: for i = 255 this writes 0xFF, which
            // has to count as 63.
            vga_dac_write(static_cast<uint8_t>(0xC0 | (i >> 2)));  // masked to 6 bits
        }
    });
    RgbImage shot;
    ASSERT_TRUE(read_png(text, &shot));
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    for (uint8_t v : shot.rgb) ASSERT_EQ(v, 0);
    ASSERT_TRUE(read_png(graphics, &shot));
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    // The steps of 7 and 3 keep the number of checks small and still reach all 256 indices.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 3) {
            int index = (x + y) & 255;
            const uint8_t* rgb = shot.at(x, y);
            // Six-bit levels stretch to eight bits with the fraction cut off: 63 gives 255 and 32
            // gives 129.
            ASSERT_EQ(rgb[0], (index & 63) * 255 / 63) << x << "," << y;
            ASSERT_EQ(rgb[1], (63 - (index & 63)) * 255 / 63);
            ASSERT_EQ(rgb[2], (index >> 2) * 255 / 63);
        }
}

// Writes a ramp that goes on from one call to the next, so a dropped, repeated or swapped buffer
// shows up as a wrong sample later. The cast wraps the counter at 16 bits, and the check wraps its
// index the same way.
void fill_ramp(void* user, uint8_t* stream, int bytes) {
    auto* counter = static_cast<uint32_t*>(user);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    for (int i = 0; i < bytes / 2; ++i) samples[i] = static_cast<int16_t>((*counter)++);
}

// Kept at file level because the fill is still called after the setup function that opened the
// audio has returned.
uint32_t ramp_counter = 0;

TEST(Headless, AudioOutRecordsTheMixInVirtualTime) {
    std::string dir = make_temp_dir("platform_audio");
    std::string wav = dir + "/mix.wav";
    ramp_counter = 0;
    run_headless(
        "wait 200\n",
        [] {
            AudioFormat wanted{22050, 2, 16}, opened{};
            EXPECT_TRUE(audio_open("", "", wanted, &opened, fill_ramp, &ramp_counter));
            EXPECT_EQ(opened.rate, 22050);
            EXPECT_EQ(audio_driver_names(),
                      (std::vector<std::string>{"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}));
        },
        {{"QZ_AUDIO_OUT", wav}});
    std::vector<uint8_t> file = read_bytes(wav);
    // A 44-byte header, then two seconds of 22050 frames with two 16-bit samples each: 176400
    // bytes of sound. The file is read after run_headless has shut the layer down.
    ASSERT_EQ(file.size(), 44u + 2 * 22050 * 4);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    // WAV fields are little-endian: the rate is at 24, the channels at 22, the bits per sample at
    // 34 and the data size at 40.
    auto u32 = [&](size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24;
    };
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(file[22], 2);
    EXPECT_EQ(file[34], 16);
    EXPECT_EQ(u32(40), 2u * 22050 * 4);
    // The samples are the fill's, in order, whole.
    for (size_t i = 0; i < 2 * 22050 * 2; i += 997) {
        int16_t sample = static_cast<int16_t>(file[44 + i * 2] | file[45 + i * 2] << 8);
        ASSERT_EQ(sample, static_cast<int16_t>(i));
    }
}

}  // namespace

namespace {

// Shared between the keyboard routine, which turns enterHeld on and off, and the loop in the test,
// which runs until it goes false.
struct HeldKeyLoop {
    bool enterHeld = false;
    int passes = 0;
    uint32_t releasedAt = 0;
};
HeldKeyLoop held_key_loop;

void track_enter(uint8_t byte) {
    if (byte == 0x1C) held_key_loop.enterHeld = true;
    if (byte == 0x9C) held_key_loop.enterHeld = false;
}

}  // namespace

// A loop that never waits but presents every pass, as a menu does with a key left held: the
// release still comes, a hundredth later, after ten frame copies of virtual time.
TEST(Headless, PresentedFramesLetTheKeysThrough) {
    setenv("QZ_PLATFORM", "headless", 1);
    std::string script = "tap enter\nwait 10\n";
    std::string path = make_temp_dir("present") + "/script.txt";
    write_bytes(path, std::vector<uint8_t>(script.begin(), script.end()));
    setenv("QZ_SCRIPT", path.c_str(), 1);
    ASSERT_TRUE(platform_init());
    // The script has been taken in by now, so the variable can go before it reaches a later test.
    unsetenv("QZ_SCRIPT");
    keyboard_set_routine(track_enter);
    held_key_loop = HeldKeyLoop{};
    // Delivers the press that is due at time zero. The count below starts at 1 to include this
    // call.
    let_interrupts_run();
    ASSERT_TRUE(held_key_loop.enterHeld);
    // The limit turns a release that never comes into a failed check instead of a hang.
    for (held_key_loop.passes = 1; held_key_loop.enterHeld && held_key_loop.passes < 1000;
         ++held_key_loop.passes)
        let_interrupts_run();
    held_key_loop.releasedAt = clock_hundredths();
    keyboard_set_routine(nullptr);
    platform_shutdown();
    EXPECT_EQ(held_key_loop.passes, 10000 / static_cast<int>(kFrameCopyUs));
    EXPECT_EQ(held_key_loop.releasedAt, 1u);
}

// Exported and kept out of line, so that the failure can name it.
__attribute__((noinline)) void spin_on_the_clock_for_ever() {
    uint32_t start = clock_hundredths();
    // Reading the clock does not move virtual time, so the condition stays true and the layer
    // itself has to end the process.
    while (clock_hundredths() == start) {}
}

// Headless, a loop that reads the clock and never waits would hang the run without a word: it
// ends it loudly, naming the functions it was in.
TEST(HeadlessDeathTest, ALoopThatNeverWaitsEndsTheRunNamingIt) {
    // This style starts the test binary afresh for the child instead of only forking it.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setenv("QZ_PLATFORM", "headless", 1);
            platform_init();
            spin_on_the_clock_for_ever();
        },
        testing::ExitedWithCode(3),
        "a loop spins without letting time pass .*spin_on_the_clock_for_ever");
}

// When the waits of a real-time backend wake: a stand-in for the SDL backend whose clock jumps to
// each deadline, so that the deadlines the layer asks for can be read off exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/timer_schedule.h"
#include "platform/typematic.h"

namespace {

struct Record {
    std::vector<int64_t> wakes;      // every deadline a wait was given
    std::vector<bool> inputWakes;    // and whether input was to end it sooner
    std::vector<int64_t> tickLates;  // how late each tick reached the game
    int64_t now = 0;
    TimerSchedule timer;
};
Record record;

class RealTimeStandIn : public Backend {
public:
    bool start(std::string*) override { return true; }
    void stop() override {}
    int64_t now_us() override { return record.now; }
    void pump() override { timer_schedule_run(record.timer, record.now, kNever); }
    int64_t next_due_us() override { return timer_schedule_next_us(record.timer); }
    void wait_until(int64_t deadline_us, bool input_wakes) override {
        record.wakes.push_back(deadline_us);
        record.inputWakes.push_back(input_wakes);
        if (deadline_us > record.now) record.now = deadline_us;
        timer_schedule_run(record.timer, record.now, kNever);
    }
    void present() override {}
    void set_mode(int) override {}
    TimeOfDay local_time() override { return {}; }
    bool timer_start(uint32_t rate_millihertz, TimerCallback callback) override {
        timer_schedule_start(record.timer, record.now, rate_millihertz, callback);
        return true;
    }
    void timer_stop() override { timer_schedule_stop(record.timer); }
    std::vector<std::string> audio_driver_names() override { return {}; }
    bool audio_driver_works(const std::string&) override { return false; }
    std::vector<std::string> audio_device_names(const std::string&) override { return {}; }
    bool audio_open(const std::string&, const std::string&, const AudioFormat&, AudioFormat*,
                    AudioFill, void*) override {
        return false;
    }
    void audio_close() override {}
    void audio_lock() override {}
    void audio_unlock() override {}
    void report_failure(const char*) override {}
};

int ticks = 0;
void on_tick() {
    // Tick n was due at n * 25 ms.
    ++ticks;
    record.tickLates.push_back(record.now - ticks * 25000);
}

// The keyboard's repeats of a held key, by when they arrived.
std::vector<int64_t> repeats;
void on_keyboard_byte(uint8_t byte) {
    if (byte == 0x1E) repeats.push_back(record.now);
}

enum class Loop { ReadsClock, WaitsForTimer };

// One second of a waiting loop with the 40 Hz frame timer running, A held from the start if asked.
void run_one_second(Loop loop, bool hold_a = false) {
    record = {};
    ticks = 0;
    repeats.clear();
    unsetenv("QZ_PLATFORM");
    unsetenv("QZ_SCRIPT");
    ASSERT_TRUE(platform_init());
    keyboard_set_routine(on_keyboard_byte);
    keyboard_set_typematic(0, 0);  // after 250 ms, 30 a second
    ASSERT_TRUE(timer_start(40000, on_tick));
    if (hold_a) platform_key_event(0x1E, true);
    while (record.now < 1000000) {
        clock_hundredths();
        if (loop == Loop::WaitsForTimer)
            idle_for_timer();
        else
            idle();
    }
    platform_shutdown();
}

TEST(Waits, AMenuWakesEveryHundredthAndTakesTheTicksThen) {
    run_one_second(Loop::ReadsClock);
    ASSERT_EQ(record.wakes.size(), 100u);
    for (int64_t wake : record.wakes) EXPECT_EQ(wake % 10000, 0);
    EXPECT_EQ(ticks, 40);
    for (int64_t late : record.tickLates) {
        EXPECT_GE(late, 0);
        EXPECT_LT(late, 10000);
    }
}

TEST(Waits, PlayWakesAtTheTicksOnlyAndTakesThemOnTime) {
    run_one_second(Loop::WaitsForTimer);
    ASSERT_EQ(record.wakes.size(), 40u);
    for (size_t i = 0; i < record.wakes.size(); ++i)
        EXPECT_EQ(record.wakes[i], static_cast<int64_t>(i + 1) * 25000);
    EXPECT_EQ(ticks, 40);
    for (int64_t late : record.tickLates) EXPECT_EQ(late, 0);
    for (bool input_wakes : record.inputWakes) EXPECT_FALSE(input_wakes);
}

TEST(Waits, PlayTakesTheKeyboardsRepeatsAtItsTicks) {
    run_one_second(Loop::ReadsClock, true);
    const std::vector<int64_t> on_time = repeats;
    run_one_second(Loop::WaitsForTimer, true);
    EXPECT_EQ(record.wakes.size(), 40u);
    // The press, then one repeat each 1/30 s from 250 ms: each reaches play by the next tick.
    ASSERT_EQ(repeats.size(), on_time.size());
    ASSERT_GE(repeats.size(), 20u);
    for (size_t i = 0; i < repeats.size(); ++i) {
        EXPECT_GE(repeats[i], on_time[i]);
        EXPECT_EQ(repeats[i] % 25000, 0);
        EXPECT_LT(repeats[i] - on_time[i], 25000);
    }
}

}  // namespace

Backend* make_sdl_backend() { return new RealTimeStandIn(); }

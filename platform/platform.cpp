#include "platform/platform.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/backend.h"
#include "platform/png_writer.h"
#include "platform/script.h"
#include "platform/terminal_input.h"
#include "platform/typematic.h"

namespace {

// The longest that input waits for the timer's next tick (the slowest frame clock is 30 Hz).
constexpr int64_t kTickInputDelayUs = 40000;
// Clock reads with no wait between them that only a loop spinning for good makes (a frame reads
// the clock a few times).
constexpr uint32_t kSpinClockReads = 1000000;

struct PendingRelease {
    int64_t timeUs;
    PcKey key;
};

// Everything of one run of the layer, from platform_init to platform_shutdown.
struct PlatformState {
    std::unique_ptr<Backend> backend;
    bool headless = false;
    uint8_t video[kScreenBytes] = {};
    uint8_t dac[768] = {};
    int dacIndex = 0;
    int dacComponent = 0;
    uint32_t dacGeneration = 0;
    int mode = 3;
    KeyboardRoutine routine = nullptr;
    Typematic typematic;
    bool held[kPcKeyLimit] = {};
    std::vector<PendingRelease> releases;
    bool haveScript = false;
    Script script;
    bool haveTimeOfDay = false;
    int64_t timeOfDayBase = 0;  // hundredths after midnight
    QuitHandler quitHandler = nullptr;
    bool quitRequested = false;
    bool quitting = false;
    bool textOnly = false;
    bool exitHookInstalled = false;  // kept across runs: atexit takes a routine once
    bool signalsInstalled = false;   // kept across runs, as the handlers stay
    bool shuttingDown = false;       // platform_shutdown is running
    bool clockRead = true;           // the clock was read since the last wait
    uint32_t clockReadsWithoutWait = 0;
    bool windowLeft = false;
    int64_t leftSinceUs = 0;  // when the window was left
    int64_t leftTotalUs = 0;  // time spent away before that, taken out of the game's clock
};

PlatformState state;
std::vector<std::string> arguments;  // kept across runs, as given before platform_init
// Read by the timer's trampoline, as an interrupt handler would read them: atomically.
std::atomic<TimerCallback> gameTimer{nullptr};
std::atomic<bool> timeStands{false};

// The timer's ticks reach the game only while time runs for it.
void timer_trampoline() {
    TimerCallback callback = gameTimer.load();
    if (callback && !timeStands.load()) callback();
}

// SIGTERM, SIGINT or SIGHUP arrived (its number): the quit handler runs from the next turn of any
// loop.
volatile std::sig_atomic_t quit_signal = 0;

// A second signal does not wait for the orderly end that the first one started; the terminal
// still gets its settings back.
void on_quit_signal(int number) {
    if (quit_signal != 0) {
        terminal_restore();
        _exit(128 + number);
    }
    quit_signal = number;
}

void on_exit_overdue(int) {
    const char line[] = "QZ: the program did not end within a second; ending it now\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    terminal_restore();
    _exit(1);
}

// An end that nobody waits for (a signal, the display gone) must come, even if a step of it hangs.
void arm_exit_watchdog() {
    struct sigaction action = {};
    action.sa_handler = on_exit_overdue;
    sigaction(SIGALRM, &action, nullptr);
    alarm(1);
}

// No SA_RESTART: a wait in progress returns, so the next turn of the loop sees the flag. A signal
// the program was started with ignored (nohup, a background job) stays ignored. SIGHUP is the
// terminal closing under the game: the player's changes are kept as for any other end.
void install_quit_signals() {
    if (state.signalsInstalled) return;
    state.signalsInstalled = true;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old = {};
        sigaction(number, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
}

// The function names of the calls that led here, callers last, leaving out the clock's own.
std::string caller_names() {
    void* frames[24];
    int count = backtrace(frames, 24);
    std::string names;
    int named = 0;
    for (int i = 1; i < count && named < 5; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_sname) continue;
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : info.dli_sname;
        std::free(demangled);
        name = name.substr(0, name.find('('));
        if (name == "clock_hundredths" || name == "time_of_day" || name == "get_ticks") continue;
        names += (named++ ? " <- " : "") + name;
    }
    return names.empty() ? "an unnamed loop" : names;
}

// Headless, a loop that never waits would run for ever without a sound: it ends the run instead.
[[noreturn]] void report_spin() {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "QZ: a loop spins without letting time pass (%u clock reads, no idle()): %s\n",
                 kSpinClockReads, caller_names().c_str());
    std::fflush(stderr);
    _exit(3);
}

void note_clock_read() {
    state.clockRead = true;
    if (state.headless && ++state.clockReadsWithoutWait > kSpinClockReads) report_spin();
}

// A routine, quit handler or text-only wish given before platform_init stays.
void reset_state() {
    KeyboardRoutine routine = state.routine;
    QuitHandler handler = state.quitHandler;
    bool text_only = state.textOnly;
    bool hooked = state.exitHookInstalled;
    bool signals = state.signalsInstalled;
    state = PlatformState();
    state.exitHookInstalled = hooked;
    state.signalsInstalled = signals;
    state.routine = routine;
    state.quitHandler = handler;
    state.textOnly = text_only;
}

int64_t now_us() { return state.backend ? state.backend->now_us() : 0; }

// The game's time: the layer's, less the time the window was left.
int64_t game_now_us() {
    int64_t now = now_us();
    return now - state.leftTotalUs - (state.windowLeft ? now - state.leftSinceUs : 0);
}

void send_bytes(PcKey key, bool down) {
    uint8_t bytes[6];
    int count = pc_key_bytes(key, down, bytes);
    for (int i = 0; i < count; ++i)
        if (state.routine) state.routine(bytes[i]);
}

[[noreturn]] void run_quit() {
    state.quitting = true;
    if (state.quitHandler) state.quitHandler();
    platform_exit(0);
}

void play_script(int64_t now) {
    Script& script = state.script;
    while (script.next < script.events.size() && script.events[script.next].timeUs <= now) {
        const ScriptEvent& event = script.events[script.next++];
        switch (event.op) {
            case ScriptOp::Press: platform_key_event(event.key, true); break;
            case ScriptOp::Release: platform_key_event(event.key, false); break;
            case ScriptOp::Snap:
                if (!write_snap_png(event.file, state.video, state.dac, state.mode == 0x13))
                    std::fprintf(stderr, "snap: cannot write %s\n", event.file.c_str());
                break;
            case ScriptOp::PadPress: platform_pad_control(event.pad, event.control, true); break;
            case ScriptOp::PadRelease: platform_pad_control(event.pad, event.control, false); break;
            case ScriptOp::Unplug: platform_pad_removed(event.pad); break;
            case ScriptOp::Leave: platform_set_window_left(true); break;
            case ScriptOp::Back: platform_set_window_left(false); break;
            case ScriptOp::Quit:
            case ScriptOp::End: run_quit();
        }
    }
}

// Everything due by now: outside events, the script, pending releases, repeats, a requested quit.
void run_due(bool pump = true) {
    if (pump) state.backend->pump();
    int64_t now = now_us();
    if (state.haveScript && !state.quitting) play_script(now);
    for (size_t i = 0; i < state.releases.size();) {
        if (state.releases[i].timeUs <= now) {
            PcKey key = state.releases[i].key;
            state.releases.erase(state.releases.begin() + static_cast<long>(i));
            platform_key_event(key, false);
        } else {
            ++i;
        }
    }
    while (typematic_take_due(state.typematic, now)) send_bytes(state.typematic.key, true);
    if (quit_signal != 0 && !state.quitting) {
        arm_exit_watchdog();
        state.quitRequested = true;
    }
    if (state.quitRequested && !state.quitting) {
        state.quitRequested = false;
        run_quit();
    }
}

// When a waiting loop wakes next. One that reads the clock wakes at every hundredth, and the
// timer's ticks reach it with those wake-ups: none of these loops waits for a tick, and a tick's
// own wake-up would find nothing to do. One that waits for the timer wakes at its ticks, however
// often it reads the clock, and takes the input and the keyboard's repeats that came meanwhile
// then: the next frame sees them all the same. One that does neither wakes for input, its timer
// or the script. The virtual clock always steps by hundredths and runs every tick on time.
int64_t next_deadline(bool waiting_for_timer = false) {
    int64_t now = now_us();
    const bool hundredths = state.headless || (state.clockRead && !waiting_for_timer);
    int64_t next = hundredths ? (now / kHundredthUs + 1) * kHundredthUs : now + 100 * kHundredthUs;
    state.clockRead = false;
    if (state.haveScript && state.script.next < state.script.events.size())
        next = std::min(next, state.script.events[state.script.next].timeUs);
    for (const PendingRelease& release : state.releases) next = std::min(next, release.timeUs);
    if (state.headless || !waiting_for_timer)
        next = std::min(next, typematic_next_us(state.typematic));
    if (state.headless || !hundredths) next = std::min(next, state.backend->next_due_us());
    return next;
}

// Whether input ends a wait for the timer before its tick: only when no tick comes soon (a
// stopped timer), so that the window is never left unanswered for long.
bool input_wakes(bool waiting_for_timer, int64_t deadline) {
    return !waiting_for_timer || deadline - now_us() > kTickInputDelayUs;
}

bool parse_time_of_day(const char* text, int64_t* hundredths) {
    int h, m, s, c;
    char tail;
    if (std::sscanf(text, "%d:%d:%d.%d%c", &h, &m, &s, &c, &tail) != 4) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || c < 0 || c > 99) return false;
    *hundredths = ((h * 60LL + m) * 60 + s) * 100 + c;
    return true;
}

}  // namespace

// A program linked without the SDL backend gets this one. A weak symbol rather than relying on
// no_sdl.cpp alone: archive order may leave that object unlinked when the core asks for it.
__attribute__((weak)) Backend* make_sdl_backend() { return nullptr; }

// ---- core services ----

void platform_key_event(PcKey key, bool down) {
    if (key == 0 || key >= kPcKeyLimit || !state.backend) return;
    if (key == kPcKeyPause) {
        if (down) send_bytes(key, true);
        return;
    }
    if (state.held[key] == down) return;
    state.held[key] = down;
    send_bytes(key, down);
    if (down)
        typematic_press(state.typematic, key, now_us());
    else
        typematic_release(state.typematic, key);
}

void platform_key_tap(PcKey key, bool with_shift, bool with_ctrl) {
    int64_t release_at = now_us() + kHundredthUs;
    for (PcKey modifier :
         {with_shift ? PcKey(0x2A) : PcKey(0), with_ctrl ? PcKey(0x1D) : PcKey(0)}) {
        if (modifier == 0) continue;
        platform_key_event(modifier, true);
        state.releases.push_back({release_at, modifier});
    }
    platform_key_event(key, true);
    state.releases.push_back({release_at, key});
}

void platform_release_all_keys() {
    typematic_cancel(state.typematic);
    for (int key = 0; key < kPcKeyLimit; ++key)
        if (state.held[key]) platform_key_event(static_cast<PcKey>(key), false);
    for (int slot = 0; slot < kPadSlots; ++slot) platform_pad_removed(slot);
}

void platform_set_window_left(bool left) {
    if (left == state.windowLeft) return;
    int64_t now = now_us();
    if (left) {
        state.leftSinceUs = now;
        platform_release_all_keys();
    } else {
        state.leftTotalUs += now - state.leftSinceUs;
    }
    state.windowLeft = left;
    timeStands = left;
}

bool platform_window_left() { return state.windowLeft; }

void platform_request_quit() { state.quitRequested = true; }

bool platform_quit_signalled() { return quit_signal != 0; }

void platform_display_lost() {
    arm_exit_watchdog();
    std::fputs("QZ: the display went away; ending\n", stderr);
    // The game's own end (it saves what is unsaved) unless that end is what met the loss.
    if (!state.quitting) run_quit();
    platform_exit(0);
}

uint32_t platform_dac_generation() { return state.dacGeneration; }

// ---- life cycle ----

bool platform_init() {
    if (state.backend) return true;
    reset_state();
    const char* choice = std::getenv("QZ_PLATFORM");
    bool headless = choice && std::strcmp(choice, "headless") == 0;
    std::unique_ptr<Backend> backend;
    if (!headless) {
        backend.reset(make_sdl_backend());
        if (!backend) headless = true;  // a build without the SDL backend (tests, tools)
    }
    if (headless) backend.reset(make_headless_backend());
    backend->textOnly = state.textOnly;
    std::string error;
    if (!backend->start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const char* time_of_day = std::getenv("QZ_TIME_OF_DAY");
    if (time_of_day && *time_of_day) {
        if (!parse_time_of_day(time_of_day, &state.timeOfDayBase)) {
            backend->stop();
            std::fprintf(stderr, "QZ_TIME_OF_DAY must be HH:MM:SS.CC, not \"%s\"\n", time_of_day);
            return false;
        }
        state.haveTimeOfDay = true;
    }
    const char* script_path = std::getenv("QZ_SCRIPT");
    if (script_path && *script_path) {
        if (!load_script(script_path, &state.script, &error)) {
            backend->stop();
            std::fprintf(stderr, "%s\n", error.c_str());
            std::fflush(stdout);
            std::exit(2);
        }
        state.haveScript = true;
    }
    state.headless = headless;
    state.backend = std::move(backend);
    install_quit_signals();
    // A program that ends with exit() still closes the window, stops the audio thread (which
    // must not outlive main) and writes its audio record.
    if (!state.exitHookInstalled) {
        state.exitHookInstalled = true;
        std::atexit(platform_shutdown);
    }
    return true;
}

void platform_shutdown() {
    if (!state.backend || state.shuttingDown) return;
    state.shuttingDown = true;
    state.backend->timer_stop();
    state.backend->audio_close();
    state.backend->stop();
    state.backend.reset();
    state.routine = nullptr;
    state.shuttingDown = false;
    timeStands = false;
    forget_pad_controls();
}

void platform_set_arguments(int argc, char** argv) {
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& platform_arguments() { return arguments; }

void platform_set_text_only(bool text_only) { state.textOnly = text_only; }

bool platform_is_headless() { return state.backend && state.headless; }

void platform_set_quit_handler(QuitHandler handler) { state.quitHandler = handler; }

void platform_exit(int status) {
    std::fflush(stdout);
    if (state.shuttingDown) {
        // Reached from inside the shutdown (the display died under it): it cannot be finished.
        std::fflush(stderr);
        _exit(status);
    }
    platform_shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

void platform_report_failure(const char* message) {
    if (state.backend) state.backend->report_failure(message);
}

namespace {

void idle_turn(bool waiting_for_timer) {
    if (!state.backend) return;
    state.clockReadsWithoutWait = 0;
    run_due();
    state.backend->present();
    const int64_t deadline = next_deadline(waiting_for_timer);
    state.backend->wait_until(deadline, input_wakes(waiting_for_timer, deadline));
    // What woke the wait was handled there; the rest of the queue waits for the next turn.
    run_due(false);
}

}  // namespace

void idle() { idle_turn(false); }

void idle_for_timer() { idle_turn(true); }

void let_interrupts_run() {
    if (!state.backend) return;
    state.clockReadsWithoutWait = 0;
    run_due();
    state.backend->present();
    if (state.headless) state.backend->wait_until(now_us() + kFrameCopyUs, true);
    run_due(false);
}

// ---- video ----

uint8_t* video_memory() { return state.video; }

void vga_dac_write_index(uint8_t index) {
    state.dacIndex = index;
    state.dacComponent = 0;
}

void vga_dac_write(uint8_t component) {
    uint8_t& slot = state.dac[state.dacIndex * 3 + state.dacComponent];
    uint8_t value = component & 63;
    if (slot != value) {
        slot = value;
        ++state.dacGeneration;
    }
    if (++state.dacComponent == 3) {
        state.dacComponent = 0;
        state.dacIndex = (state.dacIndex + 1) & 255;
    }
}

const uint8_t* vga_dac_registers() { return state.dac; }

bool video_bios_set_mode(int mode) {
    if (mode != 3 && (mode != 0x13 || state.textOnly)) return false;
    // As the BIOS does, a mode set clears the screen.
    std::memset(state.video, 0, sizeof state.video);
    state.mode = mode;
    if (state.backend) state.backend->set_mode(mode);
    return true;
}

int video_bios_mode() { return state.mode; }

void wait_vertical_retrace() {
    if (!state.backend) return;
    state.clockReadsWithoutWait = 0;
    run_due();
    state.backend->present();
    int64_t now = now_us();
    int64_t frame = now * 70 / 1000000 + 1;
    int64_t target = (frame * 1000000 + 69) / 70;
    while (now_us() < target) {
        state.backend->wait_until(std::min(next_deadline(), target), true);
        run_due();
    }
}

// ---- keyboard ----

KeyboardRoutine keyboard_set_routine(KeyboardRoutine routine) {
    KeyboardRoutine previous = state.routine;
    state.routine = routine;
    return previous;
}

KeyboardRoutine keyboard_routine() { return state.routine; }

void keyboard_set_typematic(int delay_code, int rate_code) {
    typematic_set(state.typematic, delay_code, rate_code, now_us());
}

// ---- clock and timer ----

uint32_t clock_hundredths() {
    note_clock_read();
    return static_cast<uint32_t>(game_now_us() / kHundredthUs);
}

TimeOfDay time_of_day() {
    note_clock_read();
    int64_t hundredths;
    if (state.haveTimeOfDay || !state.backend || state.headless) {
        hundredths = (state.timeOfDayBase + game_now_us() / kHundredthUs) % (24LL * 3600 * 100);
    } else {
        return state.backend->local_time();
    }
    TimeOfDay time;
    time.hundredths = static_cast<int>(hundredths % 100);
    time.seconds = static_cast<int>(hundredths / 100 % 60);
    time.minutes = static_cast<int>(hundredths / 6000 % 60);
    time.hours = static_cast<int>(hundredths / 360000);
    return time;
}

bool timer_start(uint32_t rate_millihertz, TimerCallback callback) {
    if (!state.backend || rate_millihertz == 0 || !callback) return false;
    state.backend->timer_stop();
    gameTimer = callback;
    return state.backend->timer_start(rate_millihertz, timer_trampoline);
}

void timer_stop() {
    if (state.backend) state.backend->timer_stop();
}

// ---- audio ----

std::vector<std::string> audio_driver_names() {
    return state.backend ? state.backend->audio_driver_names() : std::vector<std::string>();
}

bool audio_driver_works(const std::string& driver) {
    return state.backend && state.backend->audio_driver_works(driver);
}

std::vector<std::string> audio_device_names(const std::string& driver) {
    return state.backend ? state.backend->audio_device_names(driver) : std::vector<std::string>();
}

bool audio_open(const std::string& driver, const std::string& device, const AudioFormat& wanted,
                AudioFormat* opened, AudioFill fill, void* user) {
    if (!state.backend || !fill) return false;
    if (wanted.channels < 1 || wanted.channels > 2 || (wanted.bits != 8 && wanted.bits != 16) ||
        wanted.rate < 4000 || wanted.rate > 192000)
        return false;
    state.backend->audio_close();
    return state.backend->audio_open(driver, device, wanted, opened, fill, user);
}

std::string audio_open_error() { return state.backend ? state.backend->audio_error() : ""; }

void audio_close() {
    if (state.backend) state.backend->audio_close();
}

void audio_lock() {
    if (state.backend) state.backend->audio_lock();
}

void audio_unlock() {
    if (state.backend) state.backend->audio_unlock();
}

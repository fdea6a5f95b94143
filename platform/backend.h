// What a backend of the platform layer provides, and the services of the shared core that the
// backends call. Only platform/ sees this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/scan_codes.h"

struct Backend {
    virtual ~Backend() = default;
    bool textOnly = false;  // set before start(): no display wanted
    // False with a one-line reason when the backend cannot run here.
    virtual bool start(std::string* error) = 0;
    virtual void stop() = 0;
    // Microseconds since start.
    virtual int64_t now_us() = 0;
    // Delivers what arrived from outside (window events, terminal keys) through the core.
    virtual void pump() = 0;
    // The backend's own next due time (headless: the timer's next tick); INT64_MAX if none.
    virtual int64_t next_due_us() = 0;
    // Lets time pass up to the deadline: headless jumps there and runs the timer and the audio;
    // SDL sleeps until then, or until an event arrives if input_wakes (else events wait for the
    // next pump).
    virtual void wait_until(int64_t deadline_us, bool input_wakes) = 0;
    // Shows video memory through the colour registers if anything changed.
    virtual void present() = 0;
    virtual void set_mode(int mode) = 0;
    virtual TimeOfDay local_time() = 0;
    virtual bool timer_start(uint32_t rate_millihertz, TimerCallback callback) = 0;
    virtual void timer_stop() = 0;
    virtual std::vector<std::string> audio_driver_names() = 0;
    virtual bool audio_driver_works(const std::string& driver) = 0;
    virtual std::vector<std::string> audio_device_names(const std::string& driver) = 0;
    virtual bool audio_open(const std::string& driver, const std::string& device,
                            const AudioFormat& wanted, AudioFormat* opened, AudioFill fill,
                            void* user) = 0;
    virtual std::string audio_error() const { return ""; }  // of the last audio_open
    virtual void audio_close() = 0;
    virtual void audio_lock() = 0;
    virtual void audio_unlock() = 0;
    virtual void report_failure(const char* message) = 0;
};

// Defined by the SDL backend's objects, or as nullptr by platform/no_sdl.cpp.
Backend* make_sdl_backend();
Backend* make_headless_backend();

// ---- core services for the backends ----
// A physical key went down or up now (repeats of a held key are ignored; the core makes its own).
void platform_key_event(PcKey key, bool down);
// A key pressed now and released a hundredth later, with Shift or Ctrl held around it (a key
// typed in the terminal).
void platform_key_tap(PcKey key, bool with_shift, bool with_ctrl);
// A pad's control went down or up (repeats are ignored).
void platform_pad_control(int slot, int control, bool down);
// A pad's stick or trigger moved: -32768..32767 (triggers 0..32767); past the dead zone it is
// the direction's control held.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
void platform_pad_axis(int slot, PadAxis axis, int value);
// The pad in the slot was pulled out: everything it held goes up.
void platform_pad_removed(int slot);
// Every pad control up without telling anyone (the layer stops).
void forget_pad_controls();
// Every held key goes up, and every pad control (focus lost).
void platform_release_all_keys();
// The player left the window or came back to it (see platform_window_left).
void platform_set_window_left(bool left);
// What platform_set_arguments was given, the program name left out.
const std::vector<std::string>& platform_arguments();
// The user closed the window: the quit handler runs from the next idle().
void platform_request_quit();
// SIGTERM, SIGINT or SIGHUP has arrived (safe to ask from anywhere).
bool platform_quit_signalled();
// The display connection is gone: the game ends at once, through its quit handler unless that is
// already running, and nothing touches the display again. Never returns.
[[noreturn]] void platform_display_lost();
// Counts changes of the colour registers, so a backend can tell when to redraw.
uint32_t platform_dac_generation();

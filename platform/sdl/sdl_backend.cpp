// The backend players run: a window for mode 13h, the terminal for text mode, the timer and the
// audio device, all through SDL2.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_shared_image.h"
#include "platform/terminal_input.h"
#include "platform/timer_schedule.h"
#include "platform/typematic.h"

namespace {

using Clock = std::chrono::steady_clock;

// Change detection works on pieces of rows: 10 pieces of 32 pixels.
constexpr int kPiece = 32;
constexpr int kPieces = kScreenWidth / kPiece;
constexpr uint16_t kAllPieces = (1u << kPieces) - 1;
// A 60 Hz display's refresh, for displays that do not tell theirs.
constexpr int64_t kDefaultRefreshUs = 16667;
// How long past its turn a held-back frame may wait for the end of the game's wait.
constexpr int64_t kHoldUs = 4000;
// A wait that ended this recently has just looked at the X connection.
constexpr int64_t kFreshWaitUs = 1000;
// Timer ticks later than this (a suspend) are not all fired on waking.
constexpr int64_t kTimerCatchUpUs = 1000000;

void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// SDL probes ALSA, whose library prints its complaints about a machine without a sound card
// straight onto the console between our start-up lines: they are silenced. (The library is
// loaded only to install the handler; SDL later loads the same one.)
void silence_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(silent_alsa_error);
}

// Set when Xlib reports the connection to the X server broken; from then on nothing calls into the
// display (each call would only report the loss again, or wait for ever for a reply).
std::atomic<bool> display_lost{false};

int on_x_connection_lost(Display*) {
    // Met again while the game ends without its display: nothing is left to do in order.
    if (display_lost.exchange(true)) _exit(1);
    platform_display_lost();
}

// Xlib's own handler ends the process with exit(), whose exit handlers call into the dead
// connection again. Ours ends the game without touching the display. The library is the one SDL
// loaded; it is only looked up here.
void handle_x_connection_loss() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using IOErrorHandler = int (*)(Display*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler")))
        set(on_x_connection_lost);
    dlclose(x11);
}

// Whether standard error is a file of its own, not the one standard output already went to.
bool stderr_apart_from_stdout() {
    struct stat out, err;
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return true;
    return out.st_dev != err.st_dev || out.st_ino != err.st_ino;
}

// SDL's message box waits for a click however the process is asked to end. It runs in a process
// group of its own here, which ends when the box is closed; SIGTERM, SIGINT or SIGHUP to the game
// ends it.
void show_message_box(const char* message) {
    if (platform_quit_signalled()) return;
    // Held back over the fork: the box's process must never run the game's handlers.
    sigset_t quit_signals, before;
    sigemptyset(&quit_signals);
    sigaddset(&quit_signals, SIGTERM);
    sigaddset(&quit_signals, SIGINT);
    sigaddset(&quit_signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &quit_signals, &before);
    pid_t box = fork();
    if (box == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        sigprocmask(SIG_UNBLOCK, &quit_signals, nullptr);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QZ", message, nullptr);
        _exit(0);
    }
    if (box > 0) setpgid(box, box);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (box < 0) return;
    bool reaped = false;
    for (;;) {
        if (waitpid(box, nullptr, 0) == box) {
            reaped = true;
            break;
        }
        if (errno != EINTR || platform_quit_signalled()) break;
    }
    // The whole group: SDL may show the box from a process of its own, which would stay on the
    // screen after ours ended.
    kill(-box, SIGKILL);
    if (!reaped) waitpid(box, nullptr, 0);
}

class SdlBackend : public Backend {
public:
    bool start(std::string* error) override {
        silence_alsa();
        // The quit signals are the platform's: they must end waits that SDL knows nothing of.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        set_window_class();
        const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
        bool explicit_driver = chosen && *chosen;
        // Without a Wayland session its probe only prints a complaint of its own.
        if (!explicit_driver && !SDL_getenv("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
        if (SDL_Init(textOnly ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            *error = std::string("QZ: cannot open the display: ") + SDL_GetError();
            SDL_Quit();
            return false;
        }
        // A window nobody sees is no display, unless asked for by name.
        const char* driver = textOnly ? nullptr : SDL_GetCurrentVideoDriver();
        if (!explicit_driver && driver &&
            (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
            *error = "QZ: cannot open the display: no display found";
            SDL_Quit();
            return false;
        }
        // On X11 the window surface goes straight through shared memory: under a software GL the
        // texture path costs many times the scaling we do ourselves. Other drivers have only that
        // path.
        if (driver && !std::strcmp(driver, "x11")) {
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
            handle_x_connection_loss();
        }
        started_ = Clock::now();
        if (!textOnly) gamepads_.start();
        set_mode(3);
        return true;
    }

    void stop() override {
        timer_stop();
        audio_close();
        destroy_window();
        gamepads_.stop();
        terminal_restore();
        // With the display gone SDL would talk to it again on the way out; the process is ending.
        if (!display_lost) SDL_Quit();
    }

    int64_t now_us() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_)
            .count();
    }

    void pump() override {
        run_timer();
        if (terminal_is_raw()) read_terminal();
        if (display_lost) return;
        // One trip to the windowing system, then whatever it queued (SDL_PollEvent would go
        // back to it for every event and once more for the empty queue). On X11 the trip is made
        // only when the server sent something, a frame went out (its reply may have brought
        // events along) or a while has passed (SDL's housekeeping, a Ctrl+C turned into quit).
        bool pumped = true;
        if (x11Display_) {
            int64_t now = now_us();
            pumped = presented_ || QLength(x11Display_) > 0 || connection_readable(now) ||
                     now - lastPumpUs_ > 50000;
            if (pumped) {
                SDL_PumpEvents();
                presented_ = false;
                lastPumpUs_ = now;
            }
        } else {
            SDL_PumpEvents();
        }
        // SDL's pump reads the pads itself; without one, a pad plugged in waits for the next.
        if (!pumped && gamepads_.any_open()) gamepads_.update();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handle(event);
    }

    int64_t next_due_us() override { return timer_schedule_next_us(timer_); }

    void wait_until(int64_t deadline_us, bool input_wakes) override {
        // A frame held back by present() goes out when its turn comes, even while the game waits;
        // a turn a little before the deadline waits for it rather than waking the loop twice.
        if (framePending_ && nextSendUs_ + kHoldUs < deadline_us) {
            wait_for(nextSendUs_, input_wakes);
            if (now_us() < nextSendUs_) return;  // woken by something else: the caller is back soon
            send_frame();
        }
        wait_for(deadline_us, input_wakes);
        run_timer();
        if (framePending_ && now_us() >= nextSendUs_) send_frame();
    }

    void present() override {
        // The window takes at most one frame a display refresh: a menu whose cursor turns 100
        // times a second would otherwise wait for the server every hundredth. A frame held back
        // goes out at its turn as video memory then stands.
        if (now_us() < nextSendUs_) {
            // Only a change is held: the turn after a frame went out would otherwise wake once
            // more just to find the picture as it was.
            framePending_ = framePending_ || fullRedraw_ ||
                            platform_dac_generation() != dacGeneration_ ||
                            std::memcmp(video_memory(), shown_, sizeof shown_) != 0;
            return;
        }
        send_frame();
    }

    void set_mode(int mode) override {
        if (mode == 0x13 && !textOnly) {
            terminal_restore();
            create_window();
        } else {
            destroy_window();
            terminal_enter_raw();
        }
        std::memset(shown_, 0, sizeof shown_);
        fullRedraw_ = true;
    }

    TimeOfDay local_time() override {
        timeval now;
        gettimeofday(&now, nullptr);
        tm local;
        localtime_r(&now.tv_sec, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
    }

    bool timer_start(uint32_t rate_millihertz, TimerCallback callback) override {
        // The ticks keep to the hundredths grid that a waiting loop wakes on: at 40 Hz every
        // other tick needs no wake-up of its own.
        int64_t now = now_us();
        timer_schedule_start(timer_, now - now % kHundredthUs, rate_millihertz, callback);
        return true;
    }

    void timer_stop() override { timer_schedule_stop(timer_); }

    std::vector<std::string> audio_driver_names() override {
        std::vector<std::string> names;
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
            std::string name = SDL_GetAudioDriver(i);
            // Pseudo-drivers: a file on disk and silence; the kit has its own no-sound device.
            if (name != "disk" && name != "dummy") names.push_back(name);
        }
        return names;
    }

    bool audio_driver_works(const std::string& driver) override {
        if (audioDevice_ != 0) return driver == audioDriver_;
        bool works = SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) == 0;
        SDL_AudioQuit();
        return works;
    }

    std::vector<std::string> audio_device_names(const std::string& driver) override {
        std::vector<std::string> names;
        bool probe = audioDevice_ == 0;
        if (!probe && driver != audioDriver_) return names;
        if (probe && SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) != 0) return names;
        for (int i = 0; i < SDL_GetNumAudioDevices(0); ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
        if (probe) SDL_AudioQuit();
        return names;
    }

    bool audio_open(const std::string& driver, const std::string& device, const AudioFormat& wanted,
                    AudioFormat* opened, AudioFill fill, void* user) override {
        audio_close();
        audioError_.clear();
        if (SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) != 0) {
            audioError_ = SDL_GetError();
            return false;
        }
        fill_ = fill;
        user_ = user;
        SDL_AudioSpec want{};
        want.freq = wanted.rate;
        want.format = wanted.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(wanted.channels);
        // About 45 ms a period: every period costs the audio server a few round trips, which
        // at 23 ms made up half the menu's time, and effects still start within five hundredths.
        int samples = 512;
        while (samples < 8192 && samples * 1000LL < wanted.rate * 40LL) samples *= 2;
        want.samples = static_cast<Uint16>(samples);
        want.callback = audio_callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        audioDevice_ =
            SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, 0);
        if (audioDevice_ == 0) {
            audioError_ = SDL_GetError();
            SDL_AudioQuit();
            fill_ = nullptr;
            return false;
        }
        audioDriver_ = driver.empty() ? std::string(SDL_GetCurrentAudioDriver()) : driver;
        if (opened) *opened = wanted;
        SDL_PauseAudioDevice(audioDevice_, 0);
        return true;
    }

    std::string audio_error() const override { return audioError_; }

    void audio_close() override {
        if (audioDevice_ == 0) return;
        SDL_CloseAudioDevice(audioDevice_);
        audioDevice_ = 0;
        SDL_AudioQuit();
        fill_ = nullptr;
    }

    void audio_lock() override {
        if (audioDevice_) SDL_LockAudioDevice(audioDevice_);
    }

    void audio_unlock() override {
        if (audioDevice_) SDL_UnlockAudioDevice(audioDevice_);
    }

    void report_failure(const char* message) override {
        // On a terminal the console line is all; otherwise the line also goes where a desktop or
        // a service keeps a program's errors, and a box shows it if there is a display.
        if (isatty(STDOUT_FILENO)) return;
        if (stderr_apart_from_stdout()) {
            std::fputs(message, stderr);
            if (!*message || message[std::strlen(message) - 1] != '\n') std::fputc('\n', stderr);
            std::fflush(stderr);
        }
        if (SDL_WasInit(SDL_INIT_VIDEO) && !display_lost) {
            show_message_box(message);
            // The box's process shared our display connection and may have read events we wait
            // for (closing the window waits for its unmap); the program ends now, so the display
            // is not spoken to again.
            display_lost = true;
        }
    }

private:
    // Whether the X server has sent something: what the wait that has just ended saw, else a
    // look at the socket.
    bool connection_readable(int64_t now) {
        if (now - waitEndedUs_ < kFreshWaitUs) return waitSawConnection_;
        pollfd connection = {ConnectionNumber(x11Display_), POLLIN, 0};
        return poll(&connection, 1, 0) > 0;
    }

    // Sleeps until the deadline (the next timer tick at the latest), or until an event arrives if
    // input wakes the wait. A signal ends the sleep either way.
    void wait_for(int64_t deadline_us, bool input_wakes) {
        int64_t left = deadline_us - now_us();
        if (left <= 0) return;
        int timeout = static_cast<int>(std::min<int64_t>((left + 999) / 1000, 1000));
        if (!input_wakes) {
            poll(nullptr, 0, timeout);
            return;
        }
        if (window_ && !x11Display_) {
            // SDL's wait may go on through a signal: a quit asked for by one is seen soon enough.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, std::min(timeout, 250))) handle(event);
            return;
        }
        // On X11 (and in text mode) the wait is ours: the connection and the terminal. SDL's own
        // wait goes to the X server several times a turn.
        if (x11Display_ && QLength(x11Display_) > 0) return;
        // Events that a reply brought along wait in the library, not on the socket, and the pads
        // (a pad plugged in too) are read by SDL's pump, with nothing here to wake for them: the
        // periodic pump must come round.
        if (x11Display_ || gamepads_.started()) timeout = std::min(timeout, 50);
        pollfd fds[2];
        int count = 0;
        if (x11Display_) fds[count++] = {ConnectionNumber(x11Display_), POLLIN, 0};
        if (terminal_is_raw()) fds[count++] = {STDIN_FILENO, POLLIN, 0};
        const int ready = poll(fds, static_cast<nfds_t>(count), timeout);
        if (x11Display_) {
            waitEndedUs_ = now_us();
            waitSawConnection_ = ready > 0 && (fds[0].revents & POLLIN);
        }
    }

    // The surface's pixel value of each colour register, when the registers changed (everything
    // is drawn afresh then).
    void refresh_colours(SDL_Surface* surface) {
        uint32_t generation = platform_dac_generation();
        if (generation == dacGeneration_ && !fullRedraw_) return;
        dacGeneration_ = generation;
        const uint8_t* dac = vga_dac_registers();
        for (int i = 0; i < 256; ++i)
            lut_[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(dac[i * 3] * 255 / 63),
                                 static_cast<uint8_t>(dac[i * 3 + 1] * 255 / 63),
                                 static_cast<uint8_t>(dac[i * 3 + 2] * 255 / 63));
        fullRedraw_ = true;
    }

    // Only the 32-pixel pieces of rows that changed are scaled and sent: a menu that waits, or
    // animates a small icon, costs next to nothing; a full frame goes as a few rectangles. Marks
    // each row's changed pieces in changed[row] and takes them as shown; false when none changed.
    bool find_changed_pieces(const uint8_t* video, uint16_t* changed) {
        bool any = false;
        for (int y = 0; y < kScreenHeight; ++y) {
            const uint8_t* now = video + y * kScreenWidth;
            uint8_t* before = shown_ + y * kScreenWidth;
            uint16_t mask = 0;
            if (fullRedraw_) {
                mask = kAllPieces;
            } else if (std::memcmp(now, before, kScreenWidth) != 0) {
                for (int piece = 0; piece < kPieces; ++piece)
                    if (std::memcmp(now + piece * kPiece, before + piece * kPiece, kPiece) != 0)
                        mask = static_cast<uint16_t>(mask | 1u << piece);
            }
            if (mask) std::memcpy(before, now, kScreenWidth);
            changed[y] = mask;
            any = any || mask;
        }
        return any;
    }

    // Shows video memory in the window if anything changed.
    void send_frame() {
        framePending_ = false;
        if (!window_ || display_lost) return;
        SDL_Surface* surface = frame_surface();
        if (!surface || surface->w <= 0 || surface->h <= 0) return;  // minimised
        if (surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_) {
            surface_ = surface;
            surfaceW_ = surface->w;
            surfaceH_ = surface->h;
            layout();
            fullRedraw_ = true;
        }
        const uint8_t* video = video_memory();
        refresh_colours(surface);
        uint16_t changed[kScreenHeight];
        if (!find_changed_pieces(video, changed)) return;
        sharedImage_.prepare_to_write();
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        bool wide = surface->format->BytesPerPixel == 4;
        if (fullRedraw_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        std::vector<SDL_Rect> rects;
        // The rectangle still growing downwards for each run of pieces [first, last].
        int open[kPieces][kPieces];
        for (auto& row : open)
            for (int& index : row) index = -1;
        if (wide) {
            uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
            for (int y = 0; y < kScreenHeight; ++y) {
                uint16_t mask = changed[y];
                if (!mask || rowStart_[y] == rowStart_[y + 1]) continue;
                const uint8_t* source = video + y * kScreenWidth;
                int top = destY_ + rowStart_[y], bottom = destY_ + rowStart_[y + 1];
                for (int piece = 0; piece < kPieces;) {
                    if (!(mask & 1u << piece)) {
                        ++piece;
                        continue;
                    }
                    int last = piece;
                    while (last + 1 < kPieces && (mask & 1u << (last + 1))) ++last;
                    int from = (piece * kPiece * destW_ + kScreenWidth - 1) / kScreenWidth;
                    int to = ((last + 1) * kPiece * destW_ + kScreenWidth - 1) / kScreenWidth;
                    auto* first =
                        reinterpret_cast<uint32_t*>(pixels + top * surface->pitch) + destX_;
                    expand_row(source, first, from, to, piece * kPiece, (last + 1) * kPiece - 1);
                    for (int row = top + 1; row < bottom; ++row)
                        std::memcpy(pixels + row * surface->pitch + (destX_ + from) * 4,
                                    first + from, static_cast<size_t>(to - from) * 4);
                    int& index = open[piece][last];
                    if (index >= 0 && rects[index].y + rects[index].h == top) {
                        rects[index].h = bottom - rects[index].y;
                    } else {
                        index = static_cast<int>(rects.size());
                        rects.push_back({destX_ + from, top, to - from, bottom - top});
                    }
                    piece = last + 1;
                }
            }
        } else {
            draw_through_conversion(surface, video);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        show_drawn(surface, fullRedraw_ || !wide, rects);
        fullRedraw_ = false;
        nextSendUs_ = now_us() + refreshUs_;
    }

    // Where frames are drawn: our image shared with the X server where it takes one, else SDL's
    // window surface. Null while there is nothing to show (minimised).
    SDL_Surface* frame_surface() {
        if (x11Display_ && !sharedRefused_) {
            int width = 0, height = 0;
            SDL_GetWindowSizeInPixels(window_, &width, &height);
            if (width <= 0 || height <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED))
                return nullptr;
            if (sharedImage_.active() && sharedImage_.width() == width &&
                sharedImage_.height() == height)
                return sharedImage_.surface();
            if (sharedImage_.create(x11Display_, x11Window_, width, height))
                return sharedImage_.surface();
            sharedRefused_ = true;
        }
        return SDL_GetWindowSurface(window_);
    }

    // Sends what was drawn: the whole window, or the rectangles that changed.
    void show_drawn(SDL_Surface* surface, bool whole, const std::vector<SDL_Rect>& rects) {
        if (!sharedImage_.active()) {
            // SDL's update ends in a round trip whose events wait in Xlib's queue, where pump()
            // looks (QLength): no pump of SDL's own for every frame.
            if (whole)
                SDL_UpdateWindowSurface(window_);
            else
                SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
            return;
        }
        // Ours only writes and flushes: the server's events are seen by the wait, on the socket.
        const SDL_Rect all{0, 0, surface->w, surface->h};
        if (whole)
            sharedImage_.put(&all, 1);
        else
            sharedImage_.put(rects.data(), static_cast<int>(rects.size()));
    }

    static void audio_callback(void* self, Uint8* stream, int bytes) {
        auto* backend = static_cast<SdlBackend*>(self);
        if (backend->fill_)
            backend->fill_(backend->user_, stream, bytes);
        else
            std::memset(stream, 0, static_cast<size_t>(bytes));
    }

    void run_timer() { timer_schedule_run(timer_, now_us(), kTimerCatchUpUs); }

    void read_terminal() {
        char bytes[256];
        ssize_t got;
        bool any = false;
        while ((got = read(STDIN_FILENO, bytes, sizeof bytes)) > 0) {
            terminalPending_.append(bytes, static_cast<size_t>(got));
            any = true;
        }
        for (const TypedKey& typed : terminal_decode(terminalPending_, !any))
            platform_key_tap(typed.key, typed.shift, typed.ctrl);
    }

    void handle(const SDL_Event& event) {
        if (gamepads_.handle(event)) return;
        switch (event.type) {
            case SDL_QUIT: platform_request_quit(); break;
            case SDL_KEYDOWN: {
                if (event.key.repeat) break;
                SDL_Scancode code = event.key.keysym.scancode;
                if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
                    (event.key.keysym.mod & KMOD_ALT)) {
                    toggle_fullscreen();
                    swallowedEnter_ = code;
                    break;
                }
                platform_key_event(pc_key_from_sdl(code), true);
                break;
            }
            case SDL_KEYUP: {
                SDL_Scancode code = event.key.keysym.scancode;
                if (code == swallowedEnter_) {
                    swallowedEnter_ = SDL_SCANCODE_UNKNOWN;
                    break;
                }
                platform_key_event(pc_key_from_sdl(code), false);
                break;
            }
            case SDL_WINDOWEVENT:
                windowState_.on_event(event.window);
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: platform_release_all_keys(); break;
                    case SDL_WINDOWEVENT_CLOSE: platform_request_quit(); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED: fullRedraw_ = true; break;
                    default: break;
                }
                break;
            default: break;
        }
    }

    void toggle_fullscreen() {
        if (!window_) return;
        windowState_.toggle_fullscreen(window_);
        fullRedraw_ = true;
        read_refresh();
        presented_ = true;  // its replies may have brought events along
    }

    void create_window() {
        if (window_) return;
        window_ = windowState_.create();
        if (!window_) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            x11Display_ = info.info.x11.display;
            x11Window_ = info.info.x11.window;
        }
        sharedRefused_ = false;
        SDL_ShowCursor(SDL_DISABLE);
        // Keys, not text: no input method may take them.
        SDL_StopTextInput();
        surface_ = nullptr;
        fullRedraw_ = true;
        read_refresh();
    }

    void read_refresh() {
        SDL_DisplayMode mode;
        const bool told = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 24;
        refreshUs_ = told ? 1000000 / mode.refresh_rate : kDefaultRefreshUs;
    }

    void destroy_window() {
        if (!window_) return;
        // Keys held in the window would otherwise stay down for the game.
        platform_release_all_keys();
        x11Display_ = nullptr;
        windowState_.closing();
        if (display_lost)
            sharedImage_.abandon();
        else
            sharedImage_.release();
        if (!display_lost) SDL_DestroyWindow(window_);
        window_ = nullptr;
        framePending_ = false;
        surface_ = nullptr;
        if (!display_lost) SDL_ShowCursor(SDL_ENABLE);
    }

    // Where the picture goes, as the scaling setting says.
    void layout() {
        PictureRect picture = windowState_.picture(surfaceW_, surfaceH_);
        destX_ = picture.x;
        destY_ = picture.y;
        destW_ = picture.width;
        destH_ = picture.height;
        columnOf_.resize(static_cast<size_t>(destW_));
        for (int x = 0; x < destW_; ++x) columnOf_[x] = x * kScreenWidth / destW_;
        for (int y = 0; y <= kScreenHeight; ++y)
            rowStart_[y] = (y * destH_ + kScreenHeight - 1) / kScreenHeight;
    }

    // One source row into window columns [begin, end), which cover source columns [left, right].
    void expand_row(const uint8_t* source, uint32_t* out, int begin, int end, int left, int right) {
        int scale = destW_ / kScreenWidth;
        if (scale * kScreenWidth == destW_) {
            // The scale fixed outside the loop: no choice to make for every pixel.
            switch (scale) {
                case 1: return expand_whole<1>(source, out, left, right);
                case 2: return expand_whole<2>(source, out, left, right);
                case 3: return expand_whole<3>(source, out, left, right);
                case 4: return expand_whole<4>(source, out, left, right);
                case 5: return expand_whole<5>(source, out, left, right);
                case 6: return expand_whole<6>(source, out, left, right);
                default: break;
            }
        }
        for (int x = begin; x < end; ++x) out[x] = lut_[source[columnOf_[x]]];
    }

    template <int kScale>
    void expand_whole(const uint8_t* source, uint32_t* out, int left, int right) {
        uint32_t* at = out + left * kScale;
        for (int x = left; x <= right; ++x, at += kScale) {
            const uint32_t value = lut_[source[x]];
            for (int k = 0; k < kScale; ++k) at[k] = value;
        }
    }

    // For a window surface that is not 32 bits a pixel: the scaled picture through SDL's blitter.
    void draw_through_conversion(SDL_Surface* surface, const uint8_t* video) {
        SDL_Surface* frame =
            SDL_CreateRGBSurfaceWithFormat(0, destW_, destH_, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!frame) return;
        const uint8_t* dac = vga_dac_registers();
        for (int y = 0; y < destH_; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) +
                                                    y * frame->pitch);
            const uint8_t* source = video + (y * kScreenHeight / destH_) * kScreenWidth;
            for (int x = 0; x < destW_; ++x) {
                const uint8_t* rgb = dac + source[columnOf_[x]] * 3;
                row[x] = 0xFF000000u | (rgb[0] * 255 / 63) << 16 | (rgb[1] * 255 / 63) << 8 |
                         (rgb[2] * 255 / 63);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_Rect target{destX_, destY_, destW_, destH_};
        SDL_BlitSurface(frame, nullptr, surface, &target);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        SDL_FreeSurface(frame);
    }

    Clock::time_point started_;
    std::string terminalPending_;
    SDL_Window* window_ = nullptr;
    std::string audioError_;  // SDL's reason when the last audio_open failed
    SdlWindow windowState_;
    SdlGamepads gamepads_;
    Display* x11Display_ = nullptr;  // the window's X connection, when on X11
    Window x11Window_ = 0;           // and the window there
    X11SharedImage sharedImage_;     // frames on X11, unless the server refused one
    bool sharedRefused_ = false;     // then SDL's window surface takes them
    bool presented_ = false;         // a frame went out since the last event pump
    int64_t lastPumpUs_ = 0;
    int64_t waitEndedUs_ = INT64_MIN / 2;  // when the last wait on the X connection ended
    bool waitSawConnection_ = false;       // and whether the server had sent something then
    SDL_Surface* surface_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    int destX_ = 0, destY_ = 0, destW_ = 320, destH_ = 240;
    std::vector<int> columnOf_;
    int rowStart_[kScreenHeight + 1] = {};
    uint32_t lut_[256] = {};
    uint8_t shown_[kScreenBytes] = {};
    uint32_t dacGeneration_ = 0xFFFFFFFF;
    bool fullRedraw_ = true;
    bool framePending_ = false;  // present() held a frame back until nextSendUs_
    int64_t nextSendUs_ = 0;     // when the window may take the next frame
    int64_t refreshUs_ = kDefaultRefreshUs;
    SDL_Scancode swallowedEnter_ = SDL_SCANCODE_UNKNOWN;
    TimerSchedule timer_;
    SDL_AudioDeviceID audioDevice_ = 0;
    std::string audioDriver_;
    AudioFill fill_ = nullptr;
    void* user_ = nullptr;
};

}  // namespace

Backend* make_sdl_backend() { return new SdlBackend(); }

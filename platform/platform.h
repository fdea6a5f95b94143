// The stand-in for the PC the game was built for. The game sees what the PC offered, in the PC's
// terms: video memory and colour registers, a video BIOS with modes 3 and 13h, the keyboard's
// scan-code bytes, a hundredths clock, a periodic timer, one audio stream and DOS-style files.
// Two backends implement it: SDL2 (what a player runs) and headless (tests and benchmarks), chosen
// by platform_init() from the environment variable QZ_PLATFORM ("headless"; anything else: SDL).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- life cycle -------------------------------------------------------------------------------

// Chooses and starts the backend; reads QZ_PLATFORM, QZ_SCRIPT, QZ_TIME_OF_DAY, QZ_AUDIO_OUT.
// Starts in text mode (mode 3). Returns false (with a one-line message on stderr) if no backend
// can start.
bool platform_init();
// For a program that never leaves text mode (the set-up program): call before platform_init().
// The SDL backend then starts without a display (a console or a remote shell is enough), with
// keyboard, clock, timer, audio and files as usual; mode 13h does not exist for it.
void platform_set_text_only(bool text_only);
// The program's arguments, for the switches that belong to the window (--fullscreen, --window,
// --scale=integer|aspect|stretch; the SDL backend's); call before the game's own parsing, which
// may change them. The game's options are not the platform's business and stay where they are.
void platform_set_arguments(int argc, char** argv);
// Releases the backend (closes the window, the audio stream, the timer). Runs at most once however
// many exit paths reach it (a nested call returns at once); a display that has gone away is not
// touched again.
void platform_shutdown();
// True when the headless backend runs.
bool platform_is_headless();

// Called by the platform, from idle(), when the user closes the window, a script says `quit`, a
// script runs out, the process gets SIGTERM, SIGINT or SIGHUP, or the display goes away. The game
// installs a routine that releases what it set up and ends the program; without one (or when it
// returns), the platform shuts down and exits with status 0.
using QuitHandler = void (*)();
void platform_set_quit_handler(QuitHandler handler);

// Shuts the platform down and ends the process with the status (flushes stdout and the audio file).
[[noreturn]] void platform_exit(int status);

// A start-up failure's message: already printed to the console by the game. When standard output
// is not a terminal the line also goes to stderr, and the SDL backend shows it in a message box
// (started from a desktop) that closing it, SIGTERM, SIGINT or SIGHUP ends.
void platform_report_failure(const char* message);

// Every waiting loop of the game calls this once per turn: keyboard bytes arrive here (the
// keyboard routine runs inside it, on the main thread), the window is updated from video memory
// and the palette, and time passes (SDL: sleeps until the next event or tick; headless: the virtual
// clock jumps to the next thing due). A loop that reads the clock wakes at every hundredth, and
// the timer's ticks reach it then (SDL: up to a hundredth late). idle_for_timer() and
// let_interrupts_run() are the only other calls with side effects on time or input.
void idle();

// idle() for a loop that waits for the timer: it wakes at each tick, not at every hundredth
// however often it reads the clock. Input and the keyboard's repeats that arrive meanwhile reach
// it at the tick (SDL), which is when the next frame would see them anyway.
void idle_for_timer();

// What a pass of a loop that does not wait still owes the machine: on a PC the keyboard and timer
// interrupts ran meanwhile. Delivers the input and timer ticks that are due and shows video memory;
// headless, the virtual clock moves on by the time a frame copy takes (kFrameCopyUs), so a loop
// that only presents still sees its keys released. present_screen calls it.
void let_interrupts_run();
constexpr int64_t kFrameCopyUs = 1000;
// The player has left the window (SDL: it lost the focus or was minimised; headless: between a
// script's `leave` and `back`). Meanwhile time stands still for the game: the hundredths clock
// and the headless time of day do not move and the timer calls nothing; input, the window and the
// retrace wait go on.
bool platform_window_left();

// ---- video ------------------------------------------------------------------------------------

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// The 64000-byte mode-13h frame at A0000h, row-major, one palette index per byte.
uint8_t* video_memory();

// The VGA DAC: port 3C8h sets the write index, each write to port 3C9h stores the next 6-bit
// component (red, green, blue, then the next index), auto-incrementing and wrapping after 255.
void vga_dac_write_index(uint8_t index);
void vga_dac_write(uint8_t component);  // the value is masked to 6 bits as the DAC does
// The 256 registers as they stand, 768 bytes of 6-bit components (for snaps and screenshots).
const uint8_t* vga_dac_registers();

// Video BIOS, interrupt 10h: mode 3 (80x25 text: no window, output goes to the console) or 0x13
// (320x200 in 256 colours: the window). Returns true if the mode exists.
bool video_bios_set_mode(int mode);
int video_bios_mode();

// Returns at the end of the next vertical retrace (70 Hz); passes time like idle().
void wait_vertical_retrace();

// ---- keyboard ---------------------------------------------------------------------------------

// The routine in place of the keyboard interrupt: called with every byte of scan code set 1 (make,
// break = make | 80h, E0h before extended keys, Pause as E1 1D 45 E1 9D C5), from inside idle().
using KeyboardRoutine = void (*)(uint8_t scan_byte);
// Sets interrupt 9's vector; returns the previous routine (nullptr: the BIOS's own, which drops
// the bytes).
KeyboardRoutine keyboard_set_routine(KeyboardRoutine routine);
KeyboardRoutine keyboard_routine();

// BIOS interrupt 16h, function 03h, subfunction 05h: delay code 0..3 = 250, 500, 750, 1000 ms;
// rate code 0..31 = 30 .. 2 repeats per second (the PC's table). The layer generates the repeats of
// a held key (the make bytes again) itself. Until set: delay code 1, rate code 0Bh.
void keyboard_set_typematic(int delay_code, int rate_code);

// ---- gamepads -------------------------------------------------------------------------------

// Pads through the desktop's game-controller support, plugged in and out at any time. Each pad
// takes the first free slot; its buttons, d-pad, stick directions (past a dead zone) and triggers
// are controls that go down and up like keys. A pad pulled out releases what it held.
constexpr int kPadSlots = 4;  // further pads are ignored until a slot is free
enum PadControl : int {
    kPadA,
    kPadB,
    kPadX,
    kPadY,
    kPadBack,
    kPadGuide,
    kPadStart,
    kPadLeftStickButton,
    kPadRightStickButton,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadUp,
    kPadDown,
    kPadLeft,
    kPadRight,
    kPadMisc,
    kPadPaddle1,
    kPadPaddle2,
    kPadPaddle3,
    kPadPaddle4,
    kPadTouchpad,
    kPadLeftStickUp,
    kPadLeftStickDown,
    kPadLeftStickLeft,
    kPadLeftStickRight,
    kPadRightStickUp,
    kPadRightStickDown,
    kPadRightStickLeft,
    kPadRightStickRight,
    kPadLeftTrigger,
    kPadRightTrigger,
    kPadControls
};
// "a", "left", "ls up" (left stick up), "rt" (right trigger), ...; "" for a number that is no
// control.
const char* pad_control_name(int control);
// The control of that name; -1 if none.
int pad_control_from_name(const std::string& name);
// Called from inside idle(), on the main thread, as a control goes down or up.
using PadRoutine = void (*)(int slot, int control, bool down);
// Returns the previous routine (nullptr: the controls go nowhere).
PadRoutine pad_set_routine(PadRoutine routine);

// ---- clock and timer --------------------------------------------------------------------------

// Monotonic hundredths of a second since platform_init().
uint32_t clock_hundredths();
// One hundredth in the layer's microseconds: the clock's step, and the grid a waiting loop
// that reads the clock wakes on.
constexpr int64_t kHundredthUs = 10000;

// DOS interrupt 21h function 2Ch. Headless: 00:00:00.00 plus the virtual time elapsed, or
// QZ_TIME_OF_DAY=HH:MM:SS.CC plus the elapsed time.
struct TimeOfDay {
    int hours, minutes, seconds, hundredths;
};
TimeOfDay time_of_day();

// A periodic callback at rate_millihertz / 1000 calls per second, on the main thread from inside
// idle() and the other waits (SDL: the waits wake for the next tick; headless: as virtual time
// passes). The callback touches only atomics, as an interrupt handler would.
// One timer at a time; starting another replaces it. Returns false if the rate is 0.
using TimerCallback = void (*)();
bool timer_start(uint32_t rate_millihertz, TimerCallback callback);
void timer_stop();

// ---- audio output -----------------------------------------------------------------------------

// The audio drivers that this build can use, in a stable order (SDL's compiled-in drivers; the
// headless backend offers the same names, all working, and renders in virtual time).
std::vector<std::string> audio_driver_names();
// Whether the driver can be started now (SDL: initialises and quits its audio subsystem).
bool audio_driver_works(const std::string& driver);
// The output devices of a driver (may be empty: the driver's default device only).
std::vector<std::string> audio_device_names(const std::string& driver);

struct AudioFormat {
    int rate;      // samples per second
    int channels;  // 1 or 2
    int bits;      // 8 (unsigned) or 16 (signed, native byte order)
};
// Fills `bytes` bytes of interleaved samples in the opened format. SDL: called on the audio
// thread; headless: called from idle() as virtual time passes.
using AudioFill = void (*)(void* user, uint8_t* stream, int bytes);
// Opens the one output stream: driver "" = default, device "" = the driver's default device.
// On success *opened holds the format actually in use and playback runs.
bool audio_open(const std::string& driver, const std::string& device, const AudioFormat& wanted,
                AudioFormat* opened, AudioFill fill, void* user);
// Why the last audio_open failed, as the sound system said it ("" when it did not fail).
std::string audio_open_error();
void audio_close();
// Excludes the fill callback while the caller changes what it reads.
void audio_lock();
void audio_unlock();

// ---- DOS-style files ---------------------------------------------------------------------------

// A DOS name ("kvps\floor1.kvp", backslashes or slashes, any case) as a path of this machine,
// resolved against the current directory component by component, case-insensitively; components
// that do not exist keep the case given (so a file can be created under that name).
std::string dos_path(const std::string& dos_name);
// fopen of the resolved path; for reading, of a regular file only (never a FIFO or a device).
FILE* dos_fopen(const std::string& dos_name, const char* mode);
// Writes the file whole or not at all: a temporary file beside it ("NAME.tmpPID", created new and
// never through a link), then a rename into place. On failure the old file stays as it was and
// errno tells why.
bool dos_write_file(const std::string& dos_name, const void* data, size_t size);
// The same, only when no file of that name exists: false with EEXIST when one does. Two programs
// writing to one name this way never overwrite each other.
bool dos_write_new_file(const std::string& dos_name, const void* data, size_t size);
// Removes the temporary files that a write killed half-way left in a directory ("" = the current
// one): "NAME.tmpPID" (or "NAME.tmpPID-N") where ours(NAME) and no process PID runs. Returns how
// many went.
int remove_stale_temp_files(const std::string& dir, bool (*ours)(const std::string& name));
// Reads a file whole into *bytes, at most max_bytes of it. kTooLarge: the file holds more, and
// *bytes its first max_bytes bytes; kMissing: it does not open (or a read fails), *bytes empty.
enum class FileRead { kOk, kMissing, kTooLarge };
FileRead dos_read_file(const std::string& dos_name, size_t max_bytes, std::vector<uint8_t>* bytes);
bool dos_file_exists(const std::string& dos_name);

// find-first / find-next. The pattern is a directory (resolved as above) and a DOS wildcard of
// '*' and '?' matched case-insensitively in the manner of DOS ("*." matches names without an
// extension, "*.lev" names whose extension is lev). Ordinary files always match; subdirectories
// only when the attribute includes kDosSubdirectory. "." and ".." are listed first, as DOS does.
// Entries come in a stable order (by name).
constexpr unsigned kDosNormal = 0x00;
constexpr unsigned kDosSubdirectory = 0x10;
struct DosFindEntry {
    std::string name;
    unsigned attributes;  // kDosSubdirectory for directories, else kDosNormal
};
std::vector<DosFindEntry> dos_find(const std::string& dos_pattern, unsigned attributes);

#include "game/frame/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/fatal.h"
#include "game/core/music.h"
#include "game/core/options.h"
#include "game/core/pad_bindings.h"
#include "game/core/random.h"
#include "game/core/screen.h"
#include "game/core/sound_effects.h"
#include "game/frame/frame_clock.h"
#include "game/frame/game_flow.h"
#include "game/frame/replay.h"
#include "game/frame/test_entry.h"
#include "game/graphics/kvp.h"
#include "game/graphics/lighting.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/screens/options_menu.h"
#include "game/world/weapons.h"
#include "platform/directory_lock.h"
#include "platform/platform.h"
#include "platform/player_files.h"
#include "sound/kit/midas.h"

namespace {

// What has been set up so far, so that any end releases exactly that.
struct StartupState {
    // Set as soon as MIDASstartup succeeds, before the configuration is read, so a failure in any
    // later sound step still closes the kit.
    bool kit_started = false;
    // Guards free_assets in shutdown_game, and is cleared there so that a second call frees
    // nothing.
    bool assets_allocated = false;
};
StartupState startup_state;

// The flush puts each line on the console before the next step starts. Without it a text with no
// newline, such as the dark floor's, could stay in the buffer until its "OK" follows.
void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A failure whose loader has already printed its line.
[[noreturn]] void fail_quietly(const char* file) {
    // The console already has the loader's line, so this text goes to the platform's own failure
    // report and the exit follows without printing it again.
    std::string message = std::string("Cannot load ") + file;
    platform_report_failure(message.c_str());
    fatal_exit(1);
}

// Reached both from shutdown_game and as a fatal-exit handler. Clearing the flag makes a second
// call do nothing.
void close_kit() {
    if (!startup_state.kit_started) return;
    MIDASclose();
    startup_state.kit_started = false;
}

void remove_keyboard() {
    // Acts only while this keyboard is the current one, so a failure before it was installed does
    // not remove a different handler.
    if (current_keyboard == &keyboard) keyboard.remove();
}

void restore_text_mode() {
    // Mode 3 is the BIOS 80 x 25 text mode. Most start-up failures happen while it is already set,
    // and then no mode change disturbs the messages on the console.
    if (video_bios_mode() != 3) set_video_mode(3);
}

// Closing the window, a signal, a lost display or the end of a script: leave as "exit to dos"
// would, keeping what the options menu changed.
void quit_from_platform() {
    save_options_left_open();
    stop_music();
    set_video_mode(3);
    shutdown_game();
    print_farewell();
    print_record_and_replay_lines();
    platform_exit(0);
}

// The position in this list is the font slot, so reordering the names changes which font each slot
// number selects.
constexpr const char* kFontFiles[4] = {"fnts\\bloody.fnt", "fnts\\8x8b.fnt", "fnts\\bloody2.fnt",
                                       "fnts\\snumbers.fnt"};

}  // namespace

void load_game_fonts() {
    for (int slot = 0; slot < 4; ++slot)
        if (!load_font(kFontFiles[slot], fonts[slot])) fail_quietly(kFontFiles[slot]);
}

void load_game_pictures() {
    load_kvp_pixels("kvps\\floor1.kvp", floor_sheet, kFloorSheetBytes);
    load_kvp_pixels("kvps\\walls1.kvp", wall_sheet, kWallSheetBytes);
    for (int k = 0; k < kEnemyTypeCount; ++k) {
        // Room for any int: 10 characters before the number, at most 11 for it, 4 for the
        // extension and the closing zero make 26.
        char name[32];
        std::snprintf(name, sizeof name, "kvps\\enemy%d.kvp", k);
        load_kvp_pixels(name, enemy_sheets[k], kEnemySheetBytes);
    }
    load_kvp_pixels("kvps\\rambo2.kvp", player_sheet, kPlayerSheetBytes);
    load_kvp_pixels("kvps\\bodyp.kvp", bodyparts_sheet, kBodypartsSheetBytes);
    load_kvp_pixels("kvps\\effects.kvp", effects_sheet, kEffectsSheetBytes);
    load_kvp_pixels("kvps\\ware.kvp", ware_sheet, kWareSheetBytes);
    load_kvp_pixels("kvps\\target.kvp", target_sheet, kTargetSheetBytes);
    load_kvp_pixels("kvps\\c4.kvp", c4_sheet, kC4SheetBytes);
    load_kvp_pixels("kvps\\bomb.kvp", bomb_sheet, kBombSheetBytes);
    load_kvp_pixels("kvps\\shadows.kvp", shadows_sheet, kShadowsSheetBytes);
    load_kvp_pixels("kvps\\crates.kvp", crates_sheet, kCratesSheetBytes);
}

namespace {

// Fades the palette from `level` in steps of `step` per clock change until `done` says so.
template <typename Done>
int fade_palette(int level, int step, Done done) {
    // The level moves one step per clock change seen, however many ticks went by, so a slow
    // machine lengthens the fade instead of skipping shades. `done` is tested first: a level
    // already at its goal comes back unchanged.
    uint32_t last = get_ticks();
    while (!done(level)) {
        uint32_t now = get_ticks();
        if (now != last) {
            last = now;
            level += step;
            set_palette(palette, level);
        } else {
            idle();
        }
    }
    return level;
}

}  // namespace

void init_game() {
    // What any end of the program must undo, in this order.
    at_fatal_exit(close_kit);
    at_fatal_exit(remove_keyboard);
    at_fatal_exit(restore_text_mode);
    set_video_mode(3);
    say("\n                ================== Starting QZ ================= \n \n");
    if (!MIDASstartup()) fatal_error("Error in MIDAS startup !!! \n", 0);
    startup_state.kit_started = true;
    if (!MIDASloadConfig("sound.cfg"))
        fatal_error("Sound configuration not found ! Run SETUP.exe \n", 0);
    say("Sound configuration loaded\n");
    if (!MIDASinit()) fatal_error("MIDAS initializion failed !!!\n", 0);
    say("MIDAS initialized\n");
    // Beside the start-up lines, not among them: the game goes on, silent.
    if (!midas_no_sound_reason().empty())
        std::fprintf(stderr, "QZ: %s\n", no_sound_notice(midas_no_sound_reason()).c_str());
    if (start_frame_clock()) say("Timer synchronized\n");
    if (!MIDASopenChannels(16)) fatal_error("Error opening sound channels\n", 0);
    if (!MIDASallocAutoEffectChannels(4)) fatal_error("Error allocating effect channels\n", 0);
    load_sound_effects();
    check_music_files();
    say("Sound effects loaded\n");
    keyboard.install(0);
    say("Keyboard handler initialized\n");
    if (!allocate_assets()) fatal_error("Cannot allocate memory ! \n", 0);
    startup_state.assets_allocated = true;
    say("Memory allocated\n");
    load_game_fonts();
    say("Fonts loaded\n");
    load_game_pictures();
    say("Bitmaps loaded\n");
    build_trig_tables();
    say("Sine and Cosine tables ready\n");
    for (int k = 0; k < kLightMapCount; ++k) make_light_map(light_maps[k], 15 + 5 * k);
    say("Lights mapped\n");
    if (!load_palette_tables("palette.tab")) fail_quietly("palette.tab");
    say("Palette tables loaded \n");
    read_kvp_palette("kvps\\walls1.kvp", palette);
    say("Calculating dark floor... ");
    compute_dark_floor(palette);
    say("OK \n");
    load_options();
    load_pad_bindings();
    say("Options loaded\n");
    scan_episodes();
    std::printf("%d episodes found \n", catalogue.episode_count);
    std::fflush(stdout);
    scan_levels();
    init_bullet_types();
}

void shutdown_game() {
    close_kit();
    if (startup_state.assets_allocated) {
        free_assets();
        startup_state.assets_allocated = false;
    }
    remove_keyboard();
}

void show_logo() {
    load_kvp_pixels("kvps\\kvlogo.kvp", picture_buffer, kPictureBufferBytes);
    read_kvp_palette("kvps\\kvlogo.kvp", palette);
    // Level 0 is black. Set before the pixels are copied, it keeps the picture from flashing up at
    // full brightness ahead of the fade.
    set_palette(palette, 0);
    std::memcpy(video_memory(), picture_buffer, kScreenBytes);
    // Steps of 10 pass 255 only at 260, after 26 changes. That level is kept so the fade-out
    // starts where this one ended and reaches exactly 0.
    int level = fade_palette(0, 10, [](int at) { return at >= 255; });
    // The key that cuts the hold short stays in the queue for the menu.
    uint32_t hold_start = get_ticks();
    while (!char_waiting() && get_ticks() - hold_start < 500) idle();
    fade_palette(level, -10, [](int at) { return at <= 0; });
}

void print_farewell() {
    say("\n Thanks for playing QZ.\n"
        "\n"
        "   Programming, pictures, levels, sounds and music: the QZ team.\n"
        "   Made for one or two players on one keyboard.\n\n");
}

namespace {

// One copy of the game per game directory: a second one would save over the first one's options,
// window settings and screenshots. Where no lock can be made (a read-only disk) nothing can be
// saved either, and the game goes on.
bool lock_game_directory() {
    static DirectoryLock lock;
    if (lock.take("", DirectoryLockPart::kGame, 0) != LockOutcome::kBusy) return true;
    char here[4096];
    const char* dir = getcwd(here, sizeof here) ? here : ".";
    std::fprintf(stderr, "QZ is already running in %s\n", dir);
    return false;
}

int platform_end(int status) {
    platform_shutdown();
    return status;
}

}  // namespace

int run_program(int argc, char** argv) {
    platform_set_arguments(argc, argv);
    parse_command_line(argc, argv);
    if (!command_line.error.empty()) {
        std::printf("qz: %s\n", command_line.error.c_str());
        return 1;
    }
    if (!command_line.record_file.empty() && !command_line.replay_file.empty()) {
        std::printf("qz: --record and --replay do not go together\n");
        return 1;
    }
    if (!lock_game_directory()) return 1;
    if (!platform_init()) return 1;
    // A write killed half-way leaves its temporary file behind; nobody else would remove it.
    remove_stale_temp_files("", is_player_file);
    platform_set_quit_handler(quit_from_platform);
    TimeOfDay now = time_of_day();
    // 36000 per hour, not 360000: the game has always seeded so (hours and minutes overlap).
    const unsigned seed = static_cast<unsigned>(now.hundredths + 100 * now.seconds +
                                                6000 * now.minutes + 36000 * now.hours);
    qz_srand(seed);
    const bool replaying = !command_line.replay_file.empty();
    if (replaying && !load_replay(command_line.replay_file)) return platform_end(1);

    init_game();
    flush();
    if (command_line.pause_after_startup) read_char();
    keyboard_set_typematic(0, 0);
    set_video_mode(0x13);
    show_logo();
    int status = 0;
    if (replaying) {
        status = play_replay();
    } else {
        if (!command_line.record_file.empty()) start_recording_game(command_line.record_file, seed);
        if (!run_test_entry()) main_menu();
    }
    stop_music();
    set_video_mode(3);
    shutdown_game();
    print_farewell();
    print_record_and_replay_lines();
    return platform_end(status);
}

std::string no_sound_notice(const std::string& reason) {
    return reason.empty() ? "" : "no sound: " + reason + "; run qz --setup";
}

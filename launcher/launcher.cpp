/*
 * Prepares the player's game directory and then replaces this process with the game. run_launcher
 * reads the arguments and answers --help, --version and unknown options before anything is made;
 * then it refreshes the directory, sees to the sound configuration, enters the directory and calls
 * execv. The order matters: SOUND.CFG is looked for in the directory that the refresh makes, and
 * file names are made absolute before the working directory changes. Started under the name
 * qz-setup, the same code only runs the sound set-up.
 */
#include "launcher/launcher.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "launcher/game_directory.h"
#include "launcher/help.h"
#include "launcher/sound_setup.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSetupName[] = "qz-setup";

// The game reads the word after -F and -L as their value, whatever it is, so the launcher must not
// take it for one of its own options ("-F --help").
bool takes_value(const std::string& argument) {
    // Either case and either prefix match, so "-f" and "/L" take a value; "--fullscreen" does not,
    // as its second character is a dash.
    return argument.size() >= 2 && (argument[0] == '-' || argument[0] == '/') &&
           (std::toupper(static_cast<unsigned char>(argument[1])) == 'F' ||
            std::toupper(static_cast<unsigned char>(argument[1])) == 'L');
}

// The long options the game takes (the window's); the launcher's own are read before these.
bool game_long_option(const std::string& argument) {
    static const char* const kExact[] = {"--fullscreen", "--window"};
    for (const char* option : kExact)
        if (argument == option) return true;
    // Only the prefix is matched here; the mode after it is passed on unchecked.
    return argument.rfind("--scale=", 0) == 0;
}

fs::path own_folder(const char* argv0) {
    std::error_code error;
    // The kernel's link names the real executable even when the launcher was started through PATH
    // or a symbolic link, where argv0 could lead to another folder.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = fs::absolute(argv0, error);
    return self.parent_path();
}

struct Paths {
    std::string game, setup, data, game_dir;
    std::string setup_command;  // the launcher as qz-setup, beside this one
};

Paths find_paths(const char* argv0, const LauncherLayout& layout) {
    const fs::path folder = own_folder(argv0);
    Paths paths;
    paths.game = (folder / layout.game).lexically_normal().string();
    paths.setup = (folder / layout.setup).lexically_normal().string();
    paths.data = (folder / layout.data).lexically_normal().string();
    paths.game_dir = player_game_directory();
    paths.setup_command = (folder / kSetupName).string();
    return paths;
}

// A game running in the directory ends the start here, unless only the sound set-up is asked for
// (the game reads SOUND.CFG only when it starts).
bool refresh(const Paths& paths, bool setup_only) {
    const RefreshReport report = refresh_game_directory(paths.data, paths.game_dir);
    for (const std::string& warning : report.warnings)
        std::fprintf(stderr, "qz: %s\n", warning.c_str());
    if (!report.error.empty()) {
        std::fprintf(stderr, "qz: %s\n", report.error.c_str());
        return false;
    }
    if (report.game_running && !setup_only) {
        std::fprintf(stderr, "QZ is already running in %s\n", paths.game_dir.c_str());
        return false;
    }
    std::printf("%s game directory %s\n", report.made ? "Made your" : "Your",
                paths.game_dir.c_str());
    return true;
}

// Outside the exit statuses, as 0 is a result too: a set-up saved under setup_only ends the
// launcher with success. Under setup_only each way out of see_to_sound gives 0 or 1, so the game
// is not started.
constexpr int kGoOn = -1;

// The exit status when the launcher ends here, or kGoOn when the game can start.
int see_to_sound(const Paths& paths, const LauncherRequest& request, const char* command) {
    const bool had_config = has_sound_config(paths.game_dir);
    if (!request.setup && !request.setup_only && had_config) return kGoOn;
    if (!terminal_present()) {
        // The command is the qz-setup beside this launcher, so the process in the new terminal
        // knows its role by its name. If control comes back, this process still ends with status
        // 1.
        if (request.setup_only) open_in_terminal_emulator(paths.setup_command);
        if (request.setup_only || had_config) {
            std::fprintf(stderr, "qz: the sound set-up needs a terminal%s\n",
                         had_config ? "; SOUND.CFG stays as it was" : "");
            return request.setup_only ? 1 : kGoOn;
        }
        // Reached only with neither a terminal nor a SOUND.CFG, which the game needs to start.
        if (!write_detecting_sound_config(paths.game_dir)) {
            std::fprintf(stderr, "qz: cannot write %s/SOUND.CFG\n", paths.game_dir.c_str());
            return 1;
        }
        std::printf(
            "No terminal for the sound set-up: wrote a SOUND.CFG that finds the sound device\n"
            "by itself. Run `%s --setup` in a terminal to choose one.\n",
            command);
        return kGoOn;
    }
    // Text still buffered could otherwise appear after the output of the set-up.
    std::fflush(stdout);
    switch (run_sound_setup(paths.setup, paths.game_dir)) {
        case SetupOutcome::kSaved: return request.setup_only ? 0 : kGoOn;
        case SetupOutcome::kCannotRun:
            std::fprintf(stderr, "qz: cannot start the sound set-up %s\n", paths.setup.c_str());
            // An earlier SOUND.CFG is enough to play with, unless the set-up was all that was
            // asked for.
            return had_config && !request.setup_only ? kGoOn : 1;
        case SetupOutcome::kCancelled: break;
    }
    if (had_config) {
        std::printf("Sound set-up cancelled: SOUND.CFG stays as it was.\n");
        return request.setup_only ? 1 : kGoOn;
    }
    std::printf(
        "Sound set-up cancelled: no SOUND.CFG was saved, and the game needs one to start.\n"
        "Run `%s --setup` to set up the sound again.\n",
        command);
    return 1;
}

[[noreturn]] void start_game(const Paths& paths, const LauncherRequest& request) {
    std::vector<char*> argv;
    // execv takes char* but does not write to the strings; they belong to paths and request, which
    // must outlive the call.
    argv.push_back(const_cast<char*>(paths.game.c_str()));
    for (const std::string& argument : request.game_arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // A successful execv discards what stdio has buffered, so the lines printed so far could be
    // lost.
    std::fflush(stdout);
    execv(paths.game.c_str(), argv.data());
    std::fprintf(stderr, "qz: cannot start the game %s: %s\n", paths.game.c_str(),
                 std::strerror(errno));
    // Reached only when execv failed; 127 is what shells return for a command that is not found.
    std::exit(127);
}

}  // namespace

LauncherRequest read_launcher_arguments(int argc, char** argv) {
    LauncherRequest request;
    // The role comes from the name typed, not from the real file that own_folder finds, so
    // qz-setup can be a link to the launcher.
    request.setup_only = argc > 0 && fs::path(argv[0]).filename() == kSetupName;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            request.help = true;
        } else if (argument == "--version") {
            request.version = true;
        } else if (argument == "--setup") {
            request.setup = true;
        } else if ((argument == "--record" || argument == "--replay") && i + 1 < argc) {
            // The game runs in the game directory: a file named from here must still be found.
            request.game_arguments.push_back(argument);
            std::error_code error;
            // Started in /tmp, "--record a.rec" becomes "--record /tmp/a.rec". If no absolute path
            // can be made, the word is passed on as typed.
            const fs::path file = fs::absolute(argv[++i], error);
            request.game_arguments.push_back(error ? argv[i] : file.string());
        } else {
            // Only the first unknown option is kept for the message. A --record or --replay with
            // no word after it lands here too and is refused.
            if (argument.rfind("--", 0) == 0 && !game_long_option(argument) &&
                request.unknown.empty())
                request.unknown = argument;
            request.game_arguments.push_back(argument);
            // The value is passed on unread: "-F --help" reaches the game as two words and shows
            // no help.
            if (takes_value(argument) && i + 1 < argc) request.game_arguments.push_back(argv[++i]);
        }
    }
    return request;
}

int run_launcher(int argc, char** argv, const LauncherLayout& layout) {
    const LauncherRequest request = read_launcher_arguments(argc, argv);
    const Paths paths = find_paths(argc > 0 ? argv[0] : "qz", layout);
    // A mistyped long option would otherwise start the game as if nothing had been asked.
    if (!request.unknown.empty() && !request.help) {
        std::fprintf(stderr, "unknown option %s; see %s --help\n", request.unknown.c_str(),
                     layout.command);
        return 2;
    }
    if (request.help) {
        std::fputs(help_text({layout.command, paths.game_dir, paths.data}).c_str(), stdout);
        return 0;
    }
    if (request.version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    if (paths.game_dir.empty()) {
        std::fprintf(
            stderr, "qz: no place for the game directory: neither XDG_DATA_HOME nor HOME is set\n");
        return 1;
    }
    if (!refresh(paths, request.setup_only)) return 1;
    const int status = see_to_sound(paths, request, layout.command);
    if (status != kGoOn) return status;
    // paths.game is built on the launcher's own folder, so it still leads to the game after this
    // change of directory.
    if (chdir(paths.game_dir.c_str()) != 0) {
        std::fprintf(stderr, "qz: cannot enter %s: %s\n", paths.game_dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    start_game(paths, request);
}

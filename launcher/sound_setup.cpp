#include "launcher/sound_setup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "sound/kit/sound_config.h"

namespace {

std::string config_path(const std::string& game_dir) { return game_dir + "/SOUND.CFG"; }

}  // namespace

bool has_sound_config(const std::string& game_dir) {
    return dos_file_exists(config_path(game_dir));
}

bool terminal_present() {
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term &&
           std::strcmp(term, "dumb") != 0;
}

void open_in_terminal_emulator(const std::string& program) {
    // Set for the program in the terminal, so that a terminal that gives it none is not asked
    // again and again.
    constexpr char kOpened[] = "QZ_OPENED_TERMINAL";
    if (std::getenv(kOpened) || access(program.c_str(), X_OK) != 0) return;
    setenv(kOpened, "1", 1);
    std::fflush(stdout);
    execlp("xdg-terminal-exec", "xdg-terminal-exec", program.c_str(), static_cast<char*>(nullptr));
    execlp("x-terminal-emulator", "x-terminal-emulator", "-e", program.c_str(),
           static_cast<char*>(nullptr));
    unsetenv(kOpened);
}

bool write_detecting_sound_config(const std::string& game_dir) {
    return write_sound_config(config_path(game_dir), SoundConfig{});
}

SetupOutcome run_sound_setup(const std::string& setup_program, const std::string& game_dir) {
    if (access(setup_program.c_str(), X_OK) != 0) return SetupOutcome::kCannotRun;
    const pid_t pid = fork();
    if (pid < 0) return SetupOutcome::kCannotRun;
    if (pid == 0) {
        if (chdir(game_dir.c_str()) != 0) _exit(126);
        execl(setup_program.c_str(), setup_program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return SetupOutcome::kCannotRun;
    if (WIFEXITED(status) && WEXITSTATUS(status) >= 126) return SetupOutcome::kCannotRun;
    const bool saved = WIFEXITED(status) && WEXITSTATUS(status) == 0 && has_sound_config(game_dir);
    return saved ? SetupOutcome::kSaved : SetupOutcome::kCancelled;
}

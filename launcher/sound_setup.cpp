#include "launcher/sound_setup.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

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
    // Input and output must both be terminals, and TERM must name one that can do more than plain
    // lines.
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

namespace {

constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t setup_pid = 0;
volatile sig_atomic_t setup_signal = 0;

// The set-up gets the signal and ends in its own way, putting its screen away; the launcher ends
// after it, without the game.
void pass_signal(int number) {
    setup_signal = number;
    if (setup_pid > 0) kill(static_cast<pid_t>(setup_pid), number);
}

struct SavedTerminal {
    bool saved = false;
    termios settings{};
};

// Only a terminal in our own foreground: a background launcher that touched it would be stopped.
SavedTerminal save_terminal() {
    SavedTerminal terminal;
    terminal.saved = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp() &&
                     tcgetattr(STDIN_FILENO, &terminal.settings) == 0;
    return terminal;
}

// A signal that reaches the set-up between two reads of the keyboard is only seen at the next key;
// the same signal again ends it at once, and it is killed if even that does not.
int wait_for_setup(pid_t pid) {
    int status = 0;
    for (int waited_ms = 0;;) {
        const pid_t got = waitpid(pid, &status, setup_signal != 0 ? WNOHANG : 0);
        if (got == pid) return status;
        if (got < 0 && errno != EINTR) return -1;
        if (got != 0) continue;
        timespec pause = {0, 20 * 1000000L};
        nanosleep(&pause, nullptr);
        waited_ms += 20;
        if (waited_ms == 2000) kill(pid, setup_signal);
        if (waited_ms == 4000) kill(pid, SIGKILL);
    }
}

}  // namespace

SetupOutcome run_sound_setup(const std::string& setup_program, const std::string& game_dir) {
    if (access(setup_program.c_str(), X_OK) != 0) return SetupOutcome::kCannotRun;
    const SavedTerminal terminal = save_terminal();
    struct sigaction passing = {}, before[std::size(kPassedSignals)];
    passing.sa_handler = pass_signal;
    sigemptyset(&passing.sa_mask);
    for (size_t i = 0; i < std::size(kPassedSignals); ++i)
        sigaction(kPassedSignals[i], &passing, &before[i]);
    const pid_t pid = fork();
    if (pid == 0) {
        for (size_t i = 0; i < std::size(kPassedSignals); ++i)
            sigaction(kPassedSignals[i], &before[i], nullptr);
        if (chdir(game_dir.c_str()) != 0) _exit(126);
        execl(setup_program.c_str(), setup_program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setup_pid = pid;
    if (pid > 0 && setup_signal != 0) kill(pid, setup_signal);  // it came before the fork ended
    const int status = pid > 0 ? wait_for_setup(pid) : -1;
    setup_pid = 0;
    // However the set-up ended (killed in the middle of its screen too), the terminal is as it was.
    if (terminal.saved) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.settings);
    for (size_t i = 0; i < std::size(kPassedSignals); ++i)
        sigaction(kPassedSignals[i], &before[i], nullptr);
    if (setup_signal != 0) {
        signal(setup_signal, SIG_DFL);
        raise(setup_signal);
    }
    if (status < 0) return SetupOutcome::kCannotRun;
    if (WIFEXITED(status) && WEXITSTATUS(status) >= 126) return SetupOutcome::kCannotRun;
    const bool saved = WIFEXITED(status) && WEXITSTATUS(status) == 0 && has_sound_config(game_dir);
    return saved ? SetupOutcome::kSaved : SetupOutcome::kCancelled;
}

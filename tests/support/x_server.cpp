/*
 * Starts an Xvfb process and holds it for the life of the object. The constructor forks and execs
 * the server, then polls its Unix socket until a connection succeeds, and ready() reports the
 * outcome. Killing also reaps the process, so the server is gone when kill_now() returns.
 */
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/test_support.h"

namespace {

// Whether a server accepts connections on the socket within the time. The file alone says
// nothing: a server killed outright leaves it behind, and the next one on that number would look
// ready before it listens.
bool wait_for_listener(const std::string& path, int seconds) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed struct and the length one short keep the path terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // A new socket for each try, as one whose connect failed can't be relied on for another.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        bool listening =
            fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) close(fd);
        if (listening) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

XServer::XServer(int number, std::vector<std::string> xvfb_options)
    : display_(":" + std::to_string(number)) {
    std::vector<std::string> words = {"Xvfb",        display_,    "-screen", "0",
                                      "1024x768x24", "-nolisten", "tcp"};
    words.insert(words.end(), xvfb_options.begin(), xvfb_options.end());
    // These pointers lead into words, which must stay unchanged until the exec.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execvp("Xvfb", argv.data());
        // Reached only if exec fails; _exit skips the exit handlers the child inherited from the
        // test program.
        _exit(127);
    }
    ready_ = wait_for_listener("/tmp/.X11-unix/X" + std::to_string(number), 10);
}

XServer::~XServer() { kill_now(); }

void XServer::kill_now() {
    // Makes a second call harmless, and keeps kill() from getting -1, which would signal every
    // process it may.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool have_command(const std::string& name) {
    // "command -v" is built into the shell, hence sh.
    return run_program("sh", {"-c", "command -v " + name}, "/", {}, 10).status == 0;
}

bool have_xvfb() { return have_command("Xvfb"); }

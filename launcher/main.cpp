// The launcher's entry; the build decides where it finds the game beside it.
#include <cstdio>
#include <exception>

#include "launcher/launcher.h"

int main(int argc, char** argv) {
    const LauncherLayout layout = {QZ_LAUNCHER_GAME, QZ_LAUNCHER_SETUP, QZ_LAUNCHER_DATA,
                                   QZ_LAUNCHER_COMMAND};
    // Whatever the file system does, one line and status 1, never an abort.
    try {
        return run_launcher(argc, argv, layout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qz: %s\n", error.what());
        return 1;
    }
}

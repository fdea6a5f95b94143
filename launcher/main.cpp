// The launcher's entry; the build decides where it finds the game beside it.
#include "launcher/launcher.h"

int main(int argc, char** argv) {
    const LauncherLayout layout = {QZ_LAUNCHER_GAME, QZ_LAUNCHER_SETUP, QZ_LAUNCHER_DATA,
                                   QZ_LAUNCHER_COMMAND};
    return run_launcher(argc, argv, layout);
}

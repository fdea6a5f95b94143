#include "game/core/fatal.h"

#include "platform/platform.h"

namespace {

constexpr int kMaxExitSteps = 8;

struct ExitList {
    ExitStep steps[kMaxExitSteps] = {};
    int count = 0;
};
ExitList exit_list;

void run_exit_steps() {
    // Emptied first, so a step that fails and ends the program does not run the list again.
    const ExitList pending = exit_list;
    exit_list = ExitList{};
    for (int i = 0; i < pending.count; ++i) pending.steps[i]();
}

}  // namespace

void at_fatal_exit(ExitStep step) {
    for (int i = 0; i < exit_list.count; ++i)
        if (exit_list.steps[i] == step) return;
    if (exit_list.count < kMaxExitSteps) exit_list.steps[exit_list.count++] = step;
}

void fatal_exit(int status) {
    run_exit_steps();
    platform_exit(status);
}

void fatal_error(const char* message, int status, std::FILE* stream) {
    std::fputs(message, stream);
    std::fflush(stream);
    platform_report_failure(message);
    fatal_exit(status);
}

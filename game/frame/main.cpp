// The game program: command line, start-up, logo, main menu, shutdown.
#include "game/frame/startup.h"

int main(int argc, char** argv) { return run_program(argc, argv); }

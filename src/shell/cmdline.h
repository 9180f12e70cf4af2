#pragma once
// Reading the game's command line into `commandline` (core/commandline.h).

#include "core/commandline.h"

// Sentinel result of parsecommandline: start the game.
#define CMDLINE_CONTINUE (-1)

// Parses argv into `commandline`. Returns CMDLINE_CONTINUE to start the game, or
// the status main should exit with: 0 after --help or --version (printed on
// stdout), 2 on a usage error (message and usage on stderr).
int parsecommandline(int argc, char** argv);

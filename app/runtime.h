#pragma once
// One run of the game as the command line asks for it.

#include "app/command_line.h"

namespace app {

/// Runs the game; returns the process exit status (0 normal quit, 2 bad input or first scene).
int Run(const CommandLine& commandLine);

}  // namespace app

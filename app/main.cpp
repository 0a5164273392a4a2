// trapstage: a 2D platform game of traps that change while you watch.

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/runtime.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::CommandLine commandLine;
  try {
    commandLine = app::ParseCommandLine(args);
  } catch (const app::UsageError& e) {
    std::fprintf(stderr, "trapstage: %s\n", e.what());
    return 2;
  }
  // Both answers come only after the whole line has parsed, so a bad option beside --help still
  // ends with status 2. They return before Run, so no log, save or window is opened.
  if (commandLine.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  if (commandLine.version) {
    std::printf("trapstage %s\n", TRAPSTAGE_VERSION);
    return 0;
  }
  return app::Run(commandLine);
}

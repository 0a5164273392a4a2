#pragma once
// The command line of the trapstage executable.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct CommandLine {
  std::string scene;                 // --scene; empty: the project's first scene
  bool headless = false;             // --headless
  std::optional<long> frames;        // --frames N
  std::optional<double> seconds;     // --seconds S (game time)
  std::optional<double> dt;          // --dt S: fixed frame duration
  std::string inputFile;             // --input FILE
  std::string dataDir;               // --data-dir DIR
  std::vector<std::string> assetRoots;  // --assets DIR, searched before the built-in assets
  std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE
  std::string logFile;               // --log FILE
  std::string screenshotFile;        // --screenshot FILE
  std::string dumpSceneFile;         // --dump-scene FILE
  bool dumpStore = false;            // --dump-store
  bool host = false;                 // --host [PORT]
  std::optional<uint16_t> hostPort;  // its PORT; unset: the network manager's
  std::string joinHost;              // --join HOST[:PORT]
  std::optional<uint16_t> joinPort;  // its PORT; unset: the network manager's
  bool help = false;                 // --help
  bool version = false;              // --version
};

/// A command line that cannot be run; main prints the message and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

/// Parses argv (without argv[0]). Throws UsageError with a one-line message.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// How many frames the run lasts: --frames, or the frames of `frameSeconds` each that cover
/// --seconds (the fewer of the two), computed once so frame times cannot add up short. Without
/// a fixed frame duration --seconds counts game time instead and is not part of the budget.
std::optional<long> FrameBudget(const CommandLine& cl, std::optional<double> frameSeconds);

/// The text of --help.
std::string UsageText();

}  // namespace app

/*
 * Turns the argument strings into a CommandLine and works out how many frames a run may last.
 * ParseCommandLine walks the arguments once from left to right, and ParseNumber checks each
 * numeric value against its range as it is read. Bad input leaves through UsageError, so a caller
 * gets either a complete result or none. FrameBudget then works on that result and relies on the
 * ranges already enforced.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/net/network_system.h"

namespace app {

namespace {

// Bounds of the numeric options; the frame count of a run stays far inside a long.
constexpr double kMinDt = 1e-4;
constexpr double kMaxDt = 1;
// Together with kMinDt this caps the frames derived from --seconds: 1e6 / 1e-4 is 1e10.
constexpr double kMaxSeconds = 1e6;
constexpr long kMaxFrames = 1'000'000'000'000L;

template <class T>
T ParseNumber(const std::string& flag, const std::string& text, T low, T high, const std::string& range) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Written as a negated range test so that "nan", which from_chars accepts for a double, fails
  // it: every comparison with NaN is false.
  bool outOfRange = ec == std::errc::result_out_of_range || (ec == std::errc() && !(value >= low && value <= high));
  // Requiring the whole text to be consumed keeps the two messages apart: 99999999999999999999 as
  // a long is out of range, while "5x", "1.5" as a long and an empty text are not numbers.
  if (ptr == end && outOfRange) throw UsageError(flag + " " + text + " is out of range (" + range + ")");
  if (ec != std::errc() || ptr != end) throw UsageError(flag + " expects a number, got '" + text + "'");
  return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound to the element before value() moves i, so it still names the option in later messages.
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and advances i, so the loop does not read it
    // as an option. "--seconds -1" therefore reaches the range check.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--scene") {
      cl.scene = value();
      if (cl.scene.empty()) throw UsageError("--scene needs a scene name");
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--frames") {
      cl.frames = ParseNumber<long>(a, value(), 0, kMaxFrames, "0 to 10^12 frames");
    } else if (a == "--seconds") {
      cl.seconds = ParseNumber<double>(a, value(), 0, kMaxSeconds, "0 to 10^6 seconds");
    } else if (a == "--dt") {
      cl.dt = ParseNumber<double>(a, value(), kMinDt, kMaxDt, "0.0001 to 1 second");
    } else if (a == "--input") {
      cl.inputFile = value();
      if (cl.inputFile.empty()) throw UsageError("--input needs a file name");
    } else if (a == "--data-dir") {
      cl.dataDir = value();
    } else if (a == "--assets") {
      cl.assetRoots.push_back(value());
    } else if (a == "--set") {
      const std::string& kv = value();
      // Splits at the first '=': "a=b=c" gives key "a" and value "b=c", "a=" gives an empty value,
      // and "=x" is refused.
      size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) throw UsageError("--set expects KEY=VALUE, got '" + kv + "'");
      cl.settings.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--log") {
      cl.logFile = value();
    } else if (a == "--screenshot") {
      cl.screenshotFile = value();
    } else if (a == "--dump-scene") {
      cl.dumpSceneFile = value();
    } else if (a == "--dump-store") {
      cl.dumpStore = true;
    } else if (a == "--host") {
      cl.host = true;
      // The port is optional: a next argument that is not an option is it.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
        cl.hostPort = static_cast<uint16_t>(ParseNumber<long>(a, value(), 1, 65535, "1..65535"));
    } else if (a == "--join") {
      const std::string& address = value();
      // Still 0 after parsing means no port to pass on; joinPort then stays unset.
      uint16_t port = 0;
      std::string problem;
      if (!engine::ParseNetworkAddress(address, cl.joinHost, port, &problem))
        throw UsageError("--join " + problem + ", got '" + address + "'");
      if (port != 0) cl.joinPort = port;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad option later in the line still throws.
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else {
      throw UsageError("unknown option '" + a + "' (see --help)");
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (cl.host && !cl.joinHost.empty()) throw UsageError("--host and --join exclude each other");
  return cl;
}

std::optional<long> FrameBudget(const CommandLine& cl, std::optional<double> frameSeconds) {
  std::optional<long> budget = cl.frames;
  // 1 s at 0.3 s a frame gives ceil(3.3332), 4 frames; 0 s gives ceil(-0.0001), 0 frames. With
  // neither limit the result stays empty and the run has no frame limit.
  if (cl.seconds && frameSeconds) {
    // The smallest number of frames that covers the time; a quotient a hair (far less than a
    // frame) above a whole number is that number: 300 / 0.02 is 15000, not 15001.
    long frames = static_cast<long>(std::ceil(*cl.seconds / *frameSeconds - 1e-4));
    budget = budget ? std::min(*budget, frames) : frames;
  }
  return budget;
}

std::string UsageText() {
  // The ranges here and in the ParseNumber messages are plain text: change them along with the
  // constants.
  return R"(Usage: trapstage [OPTIONS]

  --scene NAME        first scene (default: the project's first scene)
  --headless          no window and no audio device
  --frames N          quit after N frames
  --seconds S         quit after S seconds of game time
  --dt S              fixed frame duration, 0.0001 to 1 second (replayable runs)
  --input FILE        scripted input: one "FRAME VERB ARG" per line
  --data-dir DIR      where saves live (default $XDG_DATA_HOME/trapstage)
  --assets DIR        an asset root searched before the built-in one (repeatable)
  --set KEY=VALUE     override a setting (repeatable)
  --log FILE          append the log to FILE as well as stderr
  --screenshot FILE   write a PNG of the last frame (also when headless)
  --dump-scene FILE   at exit, write the active scene and every live object as JSON
  --dump-store        print every saved key with its type and value, then exit
  --host [PORT]       host a co-op game (default port 7777) and play in it
  --join HOST[:PORT]  join the co-op game hosted at HOST
  --help              this text
  --version           the version
)";
}

}  // namespace app

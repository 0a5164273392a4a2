#include "app/command_line.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {

template <class T>
T ParseNumber(const std::string& flag, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw UsageError(flag + " expects a number, got '" + text + "'");
  return value;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
      cl.frames = ParseNumber<long>(a, value());
      if (*cl.frames < 0) throw UsageError("--frames must be 0 or more");
    } else if (a == "--seconds") {
      cl.seconds = ParseNumber<double>(a, value());
      if (!(*cl.seconds >= 0) || !std::isfinite(*cl.seconds)) throw UsageError("--seconds must be 0 or more");
    } else if (a == "--dt") {
      cl.dt = ParseNumber<float>(a, value());
      if (!(*cl.dt > 0) || *cl.dt > 10 || !std::isfinite(*cl.dt)) throw UsageError("--dt must be more than 0 and at most 10 seconds");
    } else if (a == "--input") {
      cl.inputFile = value();
    } else if (a == "--data-dir") {
      cl.dataDir = value();
    } else if (a == "--assets") {
      cl.assetRoots.push_back(value());
    } else if (a == "--set") {
      const std::string& kv = value();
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
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else {
      throw UsageError("unknown option '" + a + "' (see --help)");
    }
  }
  return cl;
}

std::string UsageText() {
  return R"(Usage: trapstage [OPTIONS]

  --scene NAME        first scene (default: the project's first scene)
  --headless          no window and no audio device
  --frames N          quit after N frames
  --seconds S         quit after S seconds of game time
  --dt S              fixed frame duration in seconds (replayable runs)
  --input FILE        scripted input: one "FRAME VERB ARG" per line
  --data-dir DIR      where saves live (default $XDG_DATA_HOME/trapstage)
  --assets DIR        an asset root searched before the built-in one (repeatable)
  --set KEY=VALUE     override a setting (repeatable)
  --log FILE          append the log to FILE as well as stderr
  --screenshot FILE   write a PNG of the last frame (also when headless)
  --dump-scene FILE   at exit, write the active scene and every live object as JSON
  --dump-store        print every saved key with its type and value, then exit
  --help              this text
  --version           the version
)";
}

}  // namespace app

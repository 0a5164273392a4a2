#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "engine/core/bounded_read.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

namespace {

using Step = ScriptedInput::Step;
using Verb = ScriptedInput::Step::Verb;

// Far beyond any run (30 years of frames), and far from the end of a long.
constexpr long kMaxFrame = 1'000'000'000'000L;
// A script of a million events fits; /dev/zero or a stray video file does not.
constexpr std::size_t kMaxScriptBytes = 16 << 20;

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r";
  std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// A '#' at the start or after a blank begins a comment, so object names may still contain '#'.
std::string_view StripComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

// Splits off the first blank-separated word; `rest` keeps what follows, trimmed.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

// A step with its place in the frame: the release of an earlier frame's tap goes first, the rest
// keep script order.
struct Ordered {
  Step step;
  bool tapRelease = false;
};

struct VerbName {
  std::string_view name;
  enum class Arg { Key, Name, None } arg;
  Verb verb;
};

// `tap` is a Down here and gets its Up in the next frame.
constexpr VerbName kVerbs[] = {
    {"down", VerbName::Arg::Key, Verb::Down},
    {"up", VerbName::Arg::Key, Verb::Up},
    {"tap", VerbName::Arg::Key, Verb::Down},
    {"pointer-down", VerbName::Arg::Name, Verb::PointerDown},
    {"pointer-up", VerbName::Arg::Name, Verb::PointerUp},
    {"click", VerbName::Arg::Name, Verb::Click},
    {"pause", VerbName::Arg::None, Verb::Pause},
    {"resume", VerbName::Arg::None, Verb::Resume},
    {"quit", VerbName::Arg::None, Verb::Quit},
};

class LineParser {
 public:
  LineParser(const std::string& source, int lineNumber) : source(source), lineNumber(lineNumber) {}

  [[noreturn]] void Fail(const std::string& message) const {
    throw std::runtime_error(source + ":" + std::to_string(lineNumber) + ": " + message);
  }

  // Appends the steps of one non-empty line.
  void Parse(std::string_view line, std::vector<Ordered>& out) const {
    std::string_view rest = line;
    std::string_view frameText = NextWord(rest);
    long frame = 0;
    auto [end, err] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    bool whole = end == frameText.data() + frameText.size();
    if (whole && (err == std::errc::result_out_of_range || (err == std::errc() && frame > kMaxFrame)))
      Fail("frame number " + std::string(frameText) + " is out of range (1 to 10^12)");
    if (err != std::errc() || !whole || frame < 1) Fail("bad frame number '" + std::string(frameText) + "'");

    std::string_view verbText = NextWord(rest);
    if (verbText.empty()) Fail("missing verb");
    auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](auto& v) { return v.name == verbText; });
    if (verb == std::end(kVerbs)) Fail("unknown verb '" + std::string(verbText) + "'");

    Step step;
    step.frame = frame;
    step.verb = verb->verb;
    switch (verb->arg) {
      case VerbName::Arg::Key: {
        std::string_view keyText = NextWord(rest);
        if (keyText.empty()) Fail("missing key");
        step.key = KeyCodeFromName(keyText);
        if (step.key == KeyCode::None) Fail("unknown key '" + std::string(keyText) + "'");
        break;
      }
      case VerbName::Arg::Name:
        if (rest.empty()) Fail("missing object name");
        step.target = std::string(rest);
        rest = {};
        break;
      case VerbName::Arg::None:
        break;
    }
    if (!rest.empty()) Fail("unexpected '" + std::string(rest) + "' after " + std::string(verbText));

    if (verbText == "tap") {
      out.push_back({step});
      step.verb = Verb::Up;
      step.frame = frame + 1;
      out.push_back({std::move(step), true});
      return;
    }
    out.push_back({std::move(step)});
  }

 private:
  const std::string& source;
  int lineNumber;
};

PointerEvent ScriptedPointer(PointerEvent::Kind kind, const std::string& target) {
  PointerEvent event;
  event.kind = kind;
  event.pointerId = 0;
  event.targetObject = target;
  return event;
}

}  // namespace

ScriptedInput::ScriptedInput(std::vector<Step> steps_) : steps(std::move(steps_)) {}

std::unique_ptr<ScriptedInput> ScriptedInput::FromFile(const std::string& path) {
  FileText file = ReadRegularFile(path, kMaxScriptBytes);
  if (!file.ok()) throw std::runtime_error(path + ": cannot open: " + file.problem);
  return FromText(file.text, path);
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromText(std::string_view text, const std::string& sourceName) {
  std::vector<Ordered> ordered;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    line = Trim(StripComment(line));
    if (!line.empty()) LineParser(sourceName, lineNumber).Parse(line, ordered);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) {
    return a.step.frame != b.step.frame ? a.step.frame < b.step.frame : a.tapRelease > b.tapRelease;
  });
  std::vector<Step> steps;
  steps.reserve(ordered.size());
  for (auto& o : ordered) steps.push_back(std::move(o.step));
  return std::unique_ptr<ScriptedInput>(new ScriptedInput(std::move(steps)));
}

void ScriptedInput::Poll(InputSystem& input) {
  Engine& engine = input.Owner();
  // Steps of frames that passed before this system joined the run are applied at once, so a
  // key's down is never lost while its up still comes.
  while (next < steps.size() && steps[next].frame <= engine.FrameCount()) {
    const Step& step = steps[next++];
    switch (step.verb) {
      case Verb::Down:
        input.PressKey(step.key);
        break;
      case Verb::Up:
        input.ReleaseKey(step.key);
        break;
      case Verb::PointerDown:
        input.AddPointerEvent(ScriptedPointer(PointerEvent::Kind::Down, step.target));
        break;
      case Verb::PointerUp:
        input.AddPointerEvent(ScriptedPointer(PointerEvent::Kind::Up, step.target));
        break;
      case Verb::Click:
        input.AddPointerEvent(ScriptedPointer(PointerEvent::Kind::Down, step.target));
        input.AddPointerEvent(ScriptedPointer(PointerEvent::Kind::Up, step.target));
        input.AddPointerEvent(ScriptedPointer(PointerEvent::Kind::Click, step.target));
        break;
      case Verb::Pause:
        engine.SetApplicationPaused(true);
        break;
      case Verb::Resume:
        engine.SetApplicationPaused(false);
        break;
      case Verb::Quit:
        engine.RequestQuit();
        break;
    }
  }
}

}  // namespace engine

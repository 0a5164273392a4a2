#pragma once
// Developer log: three levels, thread-safe, one line per message.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Process-wide log. Each line is "[info] ", "[warning] " or "[error] " followed by the message
/// exactly. Callable from any thread; sinks are called under one lock, in order.
struct Log {
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  /// The line as written to every sink, without the trailing newline.
  static std::string Format(LogLevel level, std::string_view message);

  using Sink = std::function<void(LogLevel, std::string_view line)>;
  /// Adds a sink; returns its id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Writes to stderr too (on by default); tests turn it off to keep their output readable.
  static void SetStderr(bool on);
  /// Appends every line to FILE as well. Returns false when the file cannot be opened.
  static bool OpenFile(const std::string& path);
};

/// Collects log lines while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Every line captured so far, formatted as written.
  std::vector<std::string> Lines() const;
  /// True when some captured line equals "[level] message" exactly.
  bool Has(LogLevel level, std::string_view message) const;
  /// How many captured lines equal "[level] message".
  int Count(LogLevel level, std::string_view message) const;
  /// True when some captured line contains the fragment.
  bool Contains(std::string_view fragment) const;
  int CountLevel(LogLevel level) const;
  void Clear();

 private:
  int sinkId;
  mutable std::mutex mutex;
  std::vector<std::pair<LogLevel, std::string>> lines;
};

}  // namespace engine

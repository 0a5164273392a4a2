/*
 * Prefixes each message with its level and sends it to stderr, to the registered sinks and to an
 * optional file, while LogCapture is a sink that keeps lines for later counting and searching. One
 * mutex guards the shared state and is held while sinks run, so a sink must not log or add or
 * remove sinks itself: the lock is not recursive. LogCapture guards its lines with a second mutex,
 * taken after the first when a line arrives.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::string filePath;
  // The line being written, kept for its capacity so that logging allocates nothing once warm.
  std::string line;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}

void FormatInto(std::string& line, LogLevel level, std::string_view message) {
  line.assign(Prefix(level));
  line.append(message);
}

}  // namespace

std::string Log::Format(LogLevel level, std::string_view message) {
  std::string line;
  FormatInto(line, level, message);
  return line;
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const std::string& line = s.line;
  FormatInto(s.line, level, message);
  if (s.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
  // Called in order of id, which is the order of adding. The text is valid only during the call,
  // since the next message overwrites it.
  for (auto& [id, sink] : s.sinks) sink(level, line);
  // Flushed line by line, so what was logged has left the process's buffers if it later crashes.
  if (s.file && (std::fprintf(s.file, "%s\n", line.c_str()) < 0 || std::fflush(s.file) != 0)) {
    // A full disk: say so once, where the log still goes, and stop writing there.
    std::string failure =
        Format(LogLevel::Error, "Cannot write the log file \"" + s.filePath + "\": " + std::strerror(errno) +
                                    "; the log goes on without it");
    std::fclose(s.file);
    s.file = nullptr;
    // Goes to stderr even when SetStderr(false) is in force.
    std::fprintf(stderr, "%s\n", failure.c_str());
    for (auto& [id, sink] : s.sinks) sink(LogLevel::Error, failure);
  }
}

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderr(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

bool Log::OpenFile(const std::string& path) {
  // Opened before the old file is closed, so a failed open leaves logging where it was; "a" keeps
  // what the file already holds.
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (!file) return false;
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = file;
  s.filePath = path;
  return true;
}

LogCapture::LogCapture() {
  sinkId = Log::AddSink([this](LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(level, std::string(line));
  });
}

// Removal waits for the log's lock, so no write can still be calling into this capture afterwards.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex);
  std::vector<std::string> out;
  for (auto& [level, line] : lines) out.push_back(line);
  return out;
}

int LogCapture::Count(LogLevel level, std::string_view message) const {
  // Compares whole lines with the prefix: an Error "x" matches only "[error] x".
  std::string wanted = Log::Format(level, message);
  std::lock_guard lock(mutex);
  int n = 0;
  for (auto& [l, line] : lines) n += line == wanted;
  return n;
}

bool LogCapture::Has(LogLevel level, std::string_view message) const { return Count(level, message) > 0; }

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex);
  // The search covers the prefix too, so "[warning]" finds a line by its level.
  for (auto& [l, line] : lines)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::CountLevel(LogLevel level) const {
  std::lock_guard lock(mutex);
  int n = 0;
  for (auto& [l, line] : lines) n += l == level;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex);
  lines.clear();
}

}  // namespace engine

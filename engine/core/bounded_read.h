#pragma once
// Reading files that come from outside (scene files, settings, input scripts) within bounds:
// only regular files, never more than a given size, and JSON no deeper than a given nesting.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The text of a file, or why there is none.
struct FileText {
  std::string text;
  /// Empty on success; otherwise a short reason ("not a regular file", "larger than ... bytes",
  /// the system's message).
  std::string problem;
  /// The file does not exist (problem is set too).
  bool missing = false;
  bool ok() const { return problem.empty(); }
};

/// Whether the file itself may be a symbolic link (links in the folders above it are followed).
enum class FinalLink { Follow, Refuse };

/// Reads a whole regular file of at most `maxBytes`. A directory, FIFO or device is refused
/// without blocking on it; a link, with FinalLink::Refuse ("is a symbolic link").
FileText ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                         FinalLink link = FinalLink::Follow);

/// A JSON text that cannot be used; the message starts with "line N, column M: ".
class JsonTextError : public std::runtime_error {
 public:
  explicit JsonTextError(const std::string& what) : std::runtime_error(what) {}
};

/// Nesting limit of every JSON file the game reads: deeper documents would only exhaust the
/// stack of whatever walks them.
constexpr int kMaxJsonDepth = 64;

/// Parses `text` as JSON with at most `maxDepth` nested arrays and objects. Numbers beyond the
/// range of a double are an error, not infinity. Throws JsonTextError.
nlohmann::json ParseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace engine

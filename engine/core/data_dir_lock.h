#pragma once
// One data folder belongs to one running game: a second game on the same folder would keep its
// own life counter and overwrite the first one's deaths.

#include <filesystem>
#include <string>

namespace engine {

/// An exclusive lock on a data folder, held while the object lives (and dropped by the system
/// when the process ends, however it ends).
class DataDirLock {
 public:
  enum class Result {
    Held,         // this process owns the folder now
    InUse,        // another running game owns it
    Unavailable,  // the folder or its lock file cannot be made (read-only, full, a link...)
  };

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  /// Creates `dir` when missing and locks it through the file "trapstage.lock" inside (never
  /// followed when it is a link). Does not wait. `problem` says why on InUse and Unavailable.
  Result Acquire(const std::filesystem::path& dir, std::string& problem);

 private:
  int fd = -1;
};

}  // namespace engine

/*
 * Writes whole strings to regular files with plain POSIX calls and reports failure as text, an
 * empty string meaning success. Both public functions open through OpenOwnFile and write through
 * WriteAll: one appends in place, the other fills a sibling file and renames it over the target.
 */
#include "engine/core/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Opens `file` for writing, never through a link and never blocking on a FIFO; -1 with `problem`
// set when it is anything but a regular file.
int OpenOwnFile(const std::filesystem::path& file, int flags, std::string& problem) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0644);
  if (fd < 0) {
    // ENXIO comes from a FIFO that has no reader; one with a reader does open and is turned away
    // by the fstat below.
    problem = errno == ELOOP ? "it is a symbolic link" : errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat info {};
  // Asked of the descriptor, not the path, so the file tested is the one written even if the path
  // changes meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "it is not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // A write may take only part: of 10 bytes with 4 taken, the loop goes on with 6.
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string AppendToOwnFile(const std::filesystem::path& file, std::string_view text) {
  std::string problem;
  int fd = OpenOwnFile(file, O_APPEND, problem);
  if (fd < 0) return problem;
  if (!WriteAll(fd, text)) problem = std::strerror(errno);
  ::close(fd);
  return problem;
}

std::string ReplaceOwnFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  std::string problem;
  int fd = OpenOwnFile(temp, O_TRUNC, problem);
  if (fd < 0) return temp.string() + ": " + problem;
  // Synced before the rename, or the new name could reach the disk ahead of its content.
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) problem = temp.string() + ": " + std::strerror(errno);
  ::close(fd);
  if (problem.empty() && ::rename(temp.c_str(), file.c_str()) != 0)
    problem = "cannot replace " + file.string() + ": " + std::strerror(errno);
  if (!problem.empty()) return problem;
  // The rename itself reaches the disk with the folder's entry.
  int folder = ::open(file.has_parent_path() ? file.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace engine

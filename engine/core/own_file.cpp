/*
 * Appends text through a descriptor whose file type is checked after opening, before anything is
 * written.
 */
#include "engine/core/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string AppendToOwnFile(const std::filesystem::path& file, std::string_view text) {
  // O_NOFOLLOW makes a final link fail with ELOOP; O_NONBLOCK keeps a FIFO without a reader from
  // hanging the open.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "it is not a regular file";
  } else if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    problem = std::strerror(errno);
  }
  ::close(fd);
  return problem;
}

}  // namespace engine

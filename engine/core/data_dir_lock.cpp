/*
 * Claims a data folder by taking a non-blocking flock on a file inside it and keeping that
 * descriptor open; closing the descriptor gives the folder up.
 */
#include "engine/core/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/save_file.h"

namespace engine {

DataDirLock::~DataDirLock() {
  if (fd >= 0) ::close(fd);
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir, std::string& problem) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    problem = "cannot create " + save_file::Quoted(dir) + ": " + ec.message();
    return Result::Unavailable;
  }
  std::filesystem::path file = dir / "trapstage.lock";
  // O_NONBLOCK keeps open from hanging if the path is a FIFO, and O_CLOEXEC keeps programs started
  // later from inheriting the lock.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  int opened = ::open(file.c_str(), O_RDWR | O_CREAT | flags, 0644);
  // A lock file left by an earlier run on a folder that is read-only now still locks.
  if (opened < 0 && (errno == EROFS || errno == EACCES)) opened = ::open(file.c_str(), O_RDONLY | flags);
  if (opened < 0) {
    problem = save_file::Quoted(file) + ": " + (errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
    return Result::Unavailable;
  }
  if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
    // Read errno before close, which may change it.
    bool busy = errno == EWOULDBLOCK;
    problem = busy ? "another running game uses " + save_file::Quoted(dir) : save_file::Quoted(file) + ": " + std::strerror(errno);
    ::close(opened);
    return busy ? Result::InUse : Result::Unavailable;
  }
  // The previous lock goes only once the new one is held, so a failed call keeps it.
  if (fd >= 0) ::close(fd);
  fd = opened;
  return Result::Held;
}

}  // namespace engine

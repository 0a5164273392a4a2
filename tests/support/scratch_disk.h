#pragma once
// A small RAM disk (tmpfs) on a fresh directory, for runs on a full or a read-only disk.
// Mounting needs the right to mount (root here); without it, Mounted() is false and the test
// skips itself.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

class ScratchDisk {
 public:
  explicit ScratchDisk(const std::string& size = "256k") {
    std::string pattern = (std::filesystem::temp_directory_path() / "trapstage-disk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    mounted = ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
  }
  ~ScratchDisk() {
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  bool Mounted() const { return mounted; }

  /// Writes a filler file until no byte is left.
  void Fill() {
    int fd = ::open((path / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
  }
  /// Gives the filler's space back.
  void Free() { std::filesystem::remove(path / ".filler"); }
  /// Makes the whole disk read-only.
  bool MakeReadOnly() { return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

  std::filesystem::path path;

 private:
  bool mounted = false;
};

}  // namespace testing_support

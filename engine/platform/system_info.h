#pragma once
// Facts about the device the game runs on.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// Device facts. Callable from any thread.
struct SystemInfo {
  /// An id stable per user and machine: 64 lowercase hex digits of a SHA-256 over the machine
  /// id (/etc/machine-id, else /var/lib/dbus/machine-id, else a random id kept in the data
  /// directory: the setting "data_dir", else PersistentStore::DefaultDataDir()), the user id and
  /// this game's salt, so the machine id itself is not revealed. The setting "device_id", when
  /// it is a non-empty text, is returned instead. The first call reads files (and may write the
  /// random id); later ones return the remembered id until "data_dir" changes.
  static std::string deviceUniqueIdentifier();

  /// Replaces the machine id files read, in order; forgets the remembered id.
  static void SetMachineIdFilesForTesting(std::vector<std::filesystem::path> files);
};

}  // namespace engine

#include "engine/platform/system_info.h"

#include <sys/random.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/persistent_store.h"
#include "engine/core/settings.h"
#include "engine/platform/sha256.h"

namespace engine {

namespace {

constexpr const char* Salt = "trapstage device id v1";
constexpr const char* RandomIdFile = "machine-id";

struct DeviceState {
  std::mutex mutex;
  std::vector<std::filesystem::path> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
  std::optional<std::string> id;
  std::string idDataDir;  // the data directory `id` was derived with
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

std::string Hex(const unsigned char* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Random bytes from the kernel; false when it has none to give.
bool RandomBytes(unsigned char* bytes, size_t count) {
  size_t got = 0;
  while (got < count) {
    ssize_t n = getrandom(bytes + got, count - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// A machine id is 32 hex digits on one line; anything else (an empty file, the word
// "uninitialized" of a first boot) does not count.
std::optional<std::string> ReadMachineId(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  if (line.size() != 32) return std::nullopt;
  for (unsigned char c : line) {
    if (!std::isxdigit(c)) return std::nullopt;
  }
  return line;
}

// Reads the random id of the data directory, creating it first when missing. A new id is
// written to a private name and linked into place, so a second process never reads half an id
// and two first runs agree on one.
std::optional<std::string> RandomMachineId(const std::filesystem::path& dir) {
  std::filesystem::path file = dir / RandomIdFile;
  if (auto id = ReadMachineId(file)) return id;
  unsigned char bytes[16];
  if (!RandomBytes(bytes, sizeof bytes)) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path temp = file.string() + ".new-" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    out << Hex(bytes, sizeof bytes) << '\n';
    if (!out.flush()) return std::nullopt;
  }
  if (link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST) {
    std::filesystem::remove(temp, ec);
    return std::nullopt;
  }
  std::filesystem::remove(temp, ec);
  return ReadMachineId(file);
}

std::string Derive(const DeviceState& s, const std::filesystem::path& dataDir) {
  std::optional<std::string> machineId;
  for (const auto& file : s.machineIdFiles) {
    if ((machineId = ReadMachineId(file))) break;
  }
  if (!machineId) {
    machineId = RandomMachineId(dataDir);
    if (!machineId) {
      // Still one id for the whole run, though a new one next run.
      Log::Warning("No machine id and none could be kept in \"" + dataDir.string() +
                   "\"; the device id will change between runs");
      unsigned char bytes[16] = {};
      RandomBytes(bytes, sizeof bytes);
      machineId = Hex(bytes, sizeof bytes);
    }
  }
  std::string input = std::string(Salt) + "\n" + *machineId + "\n" + std::to_string(getuid());
  std::array<uint8_t, 32> digest = Sha256(input);
  return Hex(digest.data(), digest.size());
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
  Settings& settings = Settings::Current();
  std::string configured = settings.GetString("device_id");
  if (!configured.empty()) return configured;
  std::string dataDir = settings.GetString("data_dir");
  if (dataDir.empty()) dataDir = PersistentStore::DefaultDataDir().string();
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.id || s.idDataDir != dataDir) {
    s.id = Derive(s, dataDir);
    s.idDataDir = dataDir;
  }
  return *s.id;
}

void SystemInfo::SetMachineIdFilesForTesting(std::vector<std::filesystem::path> files) {
  DeviceState& s = State();
  std::lock_guard lock(s.mutex);
  s.machineIdFiles = std::move(files);
  s.id.reset();
}

}  // namespace engine

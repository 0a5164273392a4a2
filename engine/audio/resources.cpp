/*
 * Turns resource paths into clips by searching the asset roots in order. LoadAudio resolves one
 * file and LoadAllAudio a folder; both keep their answer in RunMemo, under different key prefixes.
 * Beneath them LoadReported keeps a process-wide table that survives a change of roots, which
 * clears the memos. A file that cannot be loaded is logged and gives null.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr const char* kExtensions[] = {".ogg", ".wav"};

// The match is exact, case included: ".ogg" passes, ".OGG" does not.
bool IsAudioExtension(const std::filesystem::path& ext) {
  return std::find(std::begin(kExtensions), std::end(kExtensions), ext.string()) != std::end(kExtensions);
}

// Resource paths come from scene data: keep them inside the asset roots.
bool StaysInsideRoots(const std::filesystem::path& relative) {
  // Joining an absolute path to a root would discard the root.
  if (relative.is_absolute()) return false;
  // Whole components are compared, so "a..b" passes while "a/../b" is refused, even though it
  // would end up inside.
  return std::none_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
}

// Clips already read in this process, by file, with the size and time of the file they were read
// from: a run with other roots reads only new or changed files.
struct KnownClip {
  std::filesystem::file_time_type modified;
  std::uintmax_t size = 0;
  std::shared_ptr<AudioClip> clip;
};

std::shared_ptr<AudioClip> LoadReported(const std::filesystem::path& file) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, KnownClip> known;
  std::error_code timeError, sizeError;
  auto modified = std::filesystem::last_write_time(file, timeError);
  std::uintmax_t size = std::filesystem::file_size(file, sizeError);
  // Without both time and size a stored clip can't be compared, so the table is neither consulted
  // nor filled.
  bool datable = !timeError && !sizeError;
  // Held through the load as well, so two threads asking for one file read it once.
  std::lock_guard lock(mutex);
  if (auto it = known.find(file); datable && it != known.end())
    if (it->second.modified == modified && it->second.size == size) return it->second.clip;
  try {
    auto clip = AudioClip::Load(file);
    // The time and size were taken before reading, so a file changed meanwhile no longer matches
    // its entry and is read again next time.
    if (datable) known[file] = KnownClip{modified, size, clip};
    return clip;
  } catch (const std::runtime_error& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

}  // namespace

std::vector<std::shared_ptr<AudioClip>> Resources::LoadAllAudio(const std::string& folder) {
  if (!StaysInsideRoots(folder)) return {};
  AssetLibrary& assets = Engine::Current().Assets();
  using Clips = std::vector<std::shared_ptr<AudioClip>>;
  return assets.RunMemo<Clips>("audio folder:" + folder, [&] {
    std::map<std::string, std::filesystem::path> byName;  // sorted by name; the first root wins
    for (const auto& root : assets.Roots()) {
      std::error_code ec;
      std::vector<std::filesystem::path> files;
      // A folder missing under this root only sets `ec` and gives an empty walk.
      for (const auto& entry : std::filesystem::directory_iterator(root / folder, ec))
        if (entry.is_regular_file(ec) && IsAudioExtension(entry.path().extension())) files.push_back(entry.path());
      // Directory order is arbitrary; sorting makes "a.ogg" win over "a.wav" every time.
      std::sort(files.begin(), files.end());
      // emplace keeps an existing entry: "hit.wav" in the first root wins over "hit.ogg" in the
      // second.
      for (const auto& file : files) byName.emplace(file.stem().string(), file);
    }
    Clips clips;
    for (const auto& [name, file] : byName)
      if (auto clip = LoadReported(file)) clips.push_back(std::move(clip));
    return clips;
  });
}

std::shared_ptr<AudioClip> Resources::LoadAudio(const std::string& path) {
  std::filesystem::path relative(path);
  if (!StaysInsideRoots(relative)) return nullptr;
  AssetLibrary& assets = Engine::Current().Assets();
  return assets.RunMemo<std::shared_ptr<AudioClip>>("audio file:" + path, [&]() -> std::shared_ptr<AudioClip> {
    bool hasExtension = IsAudioExtension(relative.extension());
    for (const auto& root : assets.Roots()) {
      std::error_code ec;
      if (hasExtension) {
        // The first existing file decides. If it fails to load, the result is null and later roots
        // are not tried.
        if (std::filesystem::is_regular_file(root / relative, ec)) return LoadReported(root / relative);
        continue;
      }
      for (const char* ext : kExtensions) {
        // The extension is appended, not replaced: "theme.v2" becomes "theme.v2.ogg", then
        // "theme.v2.wav".
        std::filesystem::path file = root / (path + ext);
        if (std::filesystem::is_regular_file(file, ec)) return LoadReported(file);
      }
    }
    // The memo keeps this null too, so a file added later is not found until the roots change.
    return nullptr;
  });
}

}  // namespace engine

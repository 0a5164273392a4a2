/*
 * Resolves relative asset names against the ordered roots and reads JSON from the files found.
 * Find does the lookup that ReadJson, LoadProject and HasScene build on, so roots must be set
 * before any of them can succeed. LoadProject checks the project file, fills `project` and then
 * passes the layer names to LayerMask. Unusable files surface as SceneError.
 */
#include "engine/core/asset_library.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/bounded_read.h"
#include "engine/core/field_codec.h"
#include "engine/core/layer_mask.h"

namespace engine {

namespace {
// Far above any scene or template the game ships; a bigger file is a mistake or an attack.
constexpr std::size_t kMaxAssetFileBytes = 16 << 20;
}  // namespace

// Memos were built from the old roots, so they go, and references returned by RunMemo end with
// them. `project` stays as it was until LoadProject runs.
void AssetLibrary::SetRoots(std::vector<std::filesystem::path> r) {
  roots = std::move(r);
  memos.clear();
}

std::optional<std::filesystem::path> AssetLibrary::Find(const std::string& relative) const {
  // Asset names come from scene files and the command line: keep them inside the roots.
  std::filesystem::path rel(relative);
  if (rel.is_absolute()) return std::nullopt;
  for (auto& part : rel)
    if (part == "..") return std::nullopt;
  for (auto& root : roots) {
    std::filesystem::path p = root / rel;
    std::error_code ec;
    // An error counts as "not here", and the search moves on to the next root.
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

nlohmann::json AssetLibrary::ReadJson(const std::string& relative) const {
  auto path = Find(relative);
  if (!path) throw SceneError(relative + ": file not found in the asset roots");
  FileText file = ReadRegularFile(*path, kMaxAssetFileBytes);
  if (!file.ok()) throw SceneError(path->string() + ": cannot be read: " + file.problem);
  try {
    return ParseJsonText(file.text);
  } catch (const JsonTextError& e) {
    throw SceneError(path->string() + ": malformed JSON at " + e.what());
  }
}

void AssetLibrary::LoadProject() {
  // The project file is optional; without it neither `project` nor the layer names are touched.
  if (!Find("project.json")) return;
  nlohmann::json j = ReadJson("project.json");
  std::string file = Find("project.json")->string();
  if (!j.is_object()) throw SceneError(file + ": must be a JSON object");
  // Each key's value, or the error naming the key.
  auto texts = [&](const char* key, std::vector<std::string> fallback) {
    // The fallback is for an absent key only: "layers": [] gives no layers, not "Default".
    if (!j.contains(key)) return fallback;
    const nlohmann::json& v = j[key];
    bool ok = v.is_array() && std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_string(); });
    if (!ok) throw SceneError(file + ": \"" + key + "\" must be a list of texts");
    return v.get<std::vector<std::string>>();
  };
  project.tags = texts("tags", {});
  project.layers = texts("layers", {"Default"});
  project.scenes = texts("scenes", {});
  // With scenes ["a", "b"] the game starts in "a", unless "firstScene" names another; that name is
  // not checked against the list.
  project.firstScene = project.scenes.empty() ? std::string{} : project.scenes.front();
  if (j.contains("firstScene")) {
    if (!j["firstScene"].is_string()) throw SceneError(file + ": \"firstScene\" must be a text");
    project.firstScene = j["firstScene"].get<std::string>();
  }
  // 32 layers pass and 33 throw, before LayerMask sees the names.
  if (project.layers.size() > 32) throw SceneError("project.json: at most 32 layers");
  LayerMask::SetNames(project.layers.data(), static_cast<int>(project.layers.size()));
}

bool AssetLibrary::HasScene(const std::string& name) const {
  // Scene names are flat: "world/one" is refused even if such a file exists.
  if (name.empty() || name.find('/') != std::string::npos) return false;
  return Find(ScenePath(name)).has_value();
}

}  // namespace engine

#pragma once
// Where assets come from: asset roots searched in order, and the project file.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// Contents of assets/project.json.
struct ProjectInfo {
  std::vector<std::string> tags;
  std::vector<std::string> layers;  // index = layer number
  std::vector<std::string> scenes;
  std::string firstScene;
};

class AssetLibrary {
 public:
  /// Roots searched first to last; later roots are fallbacks.
  void SetRoots(std::vector<std::filesystem::path> roots);
  const std::vector<std::filesystem::path>& Roots() const { return roots; }

  /// First existing file at `relative` under the roots.
  std::optional<std::filesystem::path> Find(const std::string& relative) const;
  /// Parsed JSON of a file; throws SceneError naming the file when missing or malformed.
  nlohmann::json ReadJson(const std::string& relative) const;

  /// Reads project.json from the roots (first found) and applies its layer names.
  /// Throws SceneError when it is malformed; a missing file leaves the defaults.
  void LoadProject();
  const ProjectInfo& Project() const { return project; }

  /// True when a scene file for `name` exists in some root.
  bool HasScene(const std::string& name) const;
  static std::string ScenePath(const std::string& name) { return "scenes/" + name + ".json"; }
  static std::string TemplatePath(const std::string& name) { return "templates/" + name + ".json"; }

  /// What `make` builds from asset files, made the first time `key` is asked for and kept for the
  /// run: the asset folders don't change while the game runs, so a stage reload reads nothing
  /// again. A `make` that throws keeps nothing. Forgotten when the roots change. Each key belongs
  /// to one caller and one type T.
  template <class T, class Make>
  const T& RunMemo(const std::string& key, Make make) {
    std::shared_ptr<const void>& slot = memos[key];
    if (!slot) slot = std::make_shared<const T>(make());
    return *static_cast<const T*>(slot.get());
  }

 private:
  std::vector<std::filesystem::path> roots;
  ProjectInfo project;
  std::unordered_map<std::string, std::shared_ptr<const void>> memos;
};

}  // namespace engine

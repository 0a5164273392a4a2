#pragma once
// Where assets come from: asset roots searched in order, and the project file.

#include <filesystem>
#include <optional>
#include <string>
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

 private:
  std::vector<std::filesystem::path> roots;
  ProjectInfo project;
};

}  // namespace engine

#pragma once
// Scenes and templates as read from their files once per run: a reload (a death, every few
// seconds of play) and each spawned copy build their objects from memory.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/scene_loader.h"

namespace engine {

class AssetLibrary;

class SceneCache {
 public:
  /// The scene parsed, expanded and checked, read the first time it is asked for. Throws
  /// SceneError (and keeps nothing, so a fixed file is read again) when it is bad.
  const SceneDescription& Scene(const AssetLibrary& assets, const std::string& name);
  /// The template's object expanded and checked, likewise read once.
  const SceneDescription& Template(const AssetLibrary& assets, const std::string& name);

 private:
  // Node-based maps: what a caller holds stays where it is while others are added.
  std::unordered_map<std::string, SceneDescription> scenes;
  std::unordered_map<std::string, SceneDescription> templates;
};

}  // namespace engine

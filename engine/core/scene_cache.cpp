/*
 * Answers repeat requests from a map keyed by name alone, so `assets` matters only on a miss;
 * parsing finishes before emplace, and a throw therefore stores nothing.
 */
#include "engine/core/scene_cache.h"

namespace engine {

const SceneDescription& SceneCache::Scene(const AssetLibrary& assets, const std::string& name) {
  auto it = scenes.find(name);
  if (it == scenes.end()) it = scenes.emplace(name, SceneLoader::Parse(assets, name)).first;
  return it->second;
}

const SceneDescription& SceneCache::Template(const AssetLibrary& assets, const std::string& name) {
  auto it = templates.find(name);
  if (it == templates.end()) it = templates.emplace(name, SceneLoader::ExpandTemplate(assets, name)).first;
  return it->second;
}

}  // namespace engine

#pragma once
// JSON picture of the running world, for --dump-scene and for tests that check a run.

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace app {

/// {"scene": NAME, "objects": [{name, path, tag, layer, active, activeInHierarchy, persistent,
///   position, rotation (Euler degrees), scale, components: [{type, enabled, fields..., state...}]}]}
/// Objects in creation order, persistent ones included.
nlohmann::json DumpScene(const engine::Engine& engine);

}  // namespace app

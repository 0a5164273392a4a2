// Mutation fuzzing of scene and template files. Whatever the bytes, loading them ends in a
// scene or in one error line, and a few frames of physics over what loaded never trip an
// assertion of Box2D, the sanitizers, or the stack.
//
// An input is a scene file, optionally followed by a line "%%" and a template file that the
// scene (or a spawn) can use under the name "fuzz".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace {

// The folder the inputs are written to, and the components scenes may use; made once.
struct FuzzFolder {
  FuzzFolder() {
    engine::Log::SetStderr(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "trapstage-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  void Write(const std::string& relative, std::string_view text) const {
    std::ofstream(root / relative, std::ios::binary | std::ios::trunc) << text;
  }

  std::filesystem::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFolder folder;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find("\n%%\n");
  folder.Write("scenes/Fuzz.json", input.substr(0, split));
  folder.Write("templates/fuzz.json", split == std::string_view::npos ? "{}" : input.substr(split + 4));

  // A fresh engine each time: it keeps the scenes it has read.
  engine::EngineOptions options;
  // The shipped project file (tags, layers) and templates back the fuzzed files.
  options.assetRoots = {folder.root.string(), TRAPSTAGE_ASSETS_DIR};
  engine::Engine game(options);
  engine::PhysicsSystem physics(game);
  if (game.LoadSceneNow("Fuzz")) {
    for (int frame = 0; frame < 3; ++frame) game.Frame(0.02f);
    try {
      game.Instantiate(engine::TemplateRef{"fuzz"}, {0, 0, 0}, engine::Quaternion::identity());
      game.Frame(0.02f);
    } catch (const engine::SceneError&) {
      // A bad template is reported by the throw; nothing was created.
    }
  }
  game.Shutdown();
  return 0;
}

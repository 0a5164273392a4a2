#include "app/systems.h"

#include "engine/core/engine.h"

namespace app {

struct Systems::Parts {};

Systems::Systems(engine::Engine&, const CommandLine&) : parts(std::make_unique<Parts>()) {}
Systems::~Systems() = default;

bool Systems::SaveScreenshot(const std::string&) { return false; }
bool Systems::Windowed() const { return false; }

}  // namespace app

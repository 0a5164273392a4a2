#include "app/systems.h"

#include <SDL.h>

#include <chrono>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace app {

// Members in frame order: input is read, the network received, the UI routes the input, physics
// steps; at the end of the frame the network sends, then drawing.
struct Systems::Parts {
  std::unique_ptr<engine::InputSystem> input;
  std::unique_ptr<engine::NetworkSystem> network;
  std::unique_ptr<engine::EventSystem> events;
  std::unique_ptr<engine::PhysicsSystem> physics;
  std::unique_ptr<engine::AudioSystem> audio;
  std::unique_ptr<engine::RenderSystem> render;
  engine::SdlWindow* window = nullptr;     // null when drawing offscreen
  engine::DeferredAudio* sound = nullptr;  // the window's sound device; null headless
  bool soundStarted = false;
};

namespace {

/// A script played in a real window: the window's own events are still read, so closing it quits
/// and minimising it pauses the application.
class ScriptInWindow : public engine::InputBackend {
 public:
  explicit ScriptInWindow(std::unique_ptr<engine::ScriptedInput> s) : script(std::move(s)) {}
  void Poll(engine::InputSystem& input) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (pause.Handle(event, input.Owner())) continue;
      if (event.type == SDL_QUIT) input.Owner().RequestQuit();
    }
    script->Poll(input);
  }

 private:
  std::unique_ptr<engine::ScriptedInput> script;
  engine::WindowPause pause;
};

std::unique_ptr<engine::InputBackend> MakeInput(const CommandLine& cl) {
  if (!cl.inputFile.empty()) {
    std::unique_ptr<engine::ScriptedInput> script;
    try {
      script = engine::ScriptedInput::FromFile(cl.inputFile);
    } catch (const std::exception& e) {
      throw UsageError(e.what());
    }
    if (cl.headless) return script;
    return std::make_unique<ScriptInWindow>(std::move(script));
  }
  if (cl.headless) return engine::ScriptedInput::FromText("", "(no input)");
  return std::make_unique<engine::LiveInput>();
}

std::unique_ptr<engine::Window> MakeWindow(bool headless, engine::SdlWindow*& onScreen) {
  onScreen = nullptr;
  if (!headless) {
    try {
      auto window = std::make_unique<engine::SdlWindow>();
      onScreen = window.get();
      return window;
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("No window (") + e.what() + "); drawing offscreen instead");
    }
  }
  return std::make_unique<engine::OffscreenWindow>();
}

std::unique_ptr<engine::AudioBackend> MakeAudio(bool headless, engine::DeferredAudio*& deferred) {
  deferred = nullptr;
  if (headless) return std::make_unique<engine::SilentAudio>();
  auto device = std::make_unique<engine::DeferredAudio>();
  deferred = device.get();
  return device;
}

}  // namespace

Systems::Systems(engine::Engine& engine, const CommandLine& cl) : parts(std::make_unique<Parts>()) {
  parts->input = std::make_unique<engine::InputSystem>(engine, MakeInput(cl));
  parts->network = std::make_unique<engine::NetworkSystem>(engine);
  parts->events = std::make_unique<engine::EventSystem>(engine);
  parts->physics = std::make_unique<engine::PhysicsSystem>(engine);
  parts->audio = std::make_unique<engine::AudioSystem>(engine, MakeAudio(cl.headless, parts->sound));
  auto window = MakeWindow(cl.headless, parts->window);
  // Offscreen frames are only ever seen as a screenshot: draw just that one.
  auto schedule = parts->window ? engine::DrawSchedule::EveryFrame : engine::DrawSchedule::ForScreenshots;
  parts->render = std::make_unique<engine::RenderSystem>(engine, std::move(window), schedule);
}

void Systems::FrameEnded() {
  if (!parts->sound || parts->soundStarted) return;
  // Opening the device loads the mixer's libraries and starts the sound system, which would
  // hold up the first frame (the loader's lock, the processor): it opens once that frame is on
  // screen, and playing sources start on it from their positions when it arrives. It always
  // opens after the window: SDL must not start two of its subsystems on two threads at once.
  parts->sound->Open(&engine::OpenSdlAudio);
  parts->soundStarted = true;
}

Systems::~Systems() {
  // The device's opening starts SDL's sound beside the main thread, reading what SDL's video and
  // events hold: it must be over before the window takes them away (a quit right after the first
  // frame). A driver stuck opening is left to the sound's own parting.
  if (parts->sound) parts->sound->WaitUntilOpened(std::chrono::seconds(1));
  // Drawing and sound go first; input last, as it was added first.
  parts->render.reset();
  parts->audio.reset();
  parts->physics.reset();
  parts->events.reset();
  parts->network.reset();
  parts->input.reset();
}

bool Systems::SaveScreenshot(const std::string& path) { return parts->render->SaveScreenshot(path); }
bool Systems::Windowed() const { return parts->window != nullptr; }
int Systems::RefreshRate() const { return parts->window ? parts->window->RefreshRate() : 0; }
long Systems::FramesDrawn() const { return parts->render->FramesDrawn(); }

}  // namespace app

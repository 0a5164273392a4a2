#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/error_boundary.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/run_clock.h"
#include "engine/core/scheduled_calls.h"
#include "engine/core/scene_cache.h"
#include "engine/core/scene_loader.h"
#include "engine/core/shutdown_hooks.h"
#include "engine/core/startup_hooks.h"

namespace engine {

namespace {
Engine* current = nullptr;
}  // namespace

Engine::Engine(EngineOptions opts)
    : options(std::move(opts)), sceneCache(std::make_unique<SceneCache>()), rng(options.randomSeed) {
  std::vector<std::filesystem::path> roots(options.assetRoots.begin(), options.assetRoots.end());
  assets.SetRoots(std::move(roots));
  try {
    assets.LoadProject();
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
  if (options.steppedClock)
    RunClock::Instance().UseSteppedClock();
  else
    RunClock::Instance().UseWallClock();
  previous = current;
  current = this;
}

Engine::~Engine() {
  Shutdown();
  current = previous;
}

void Engine::Shutdown() {
  std::vector<GameObject*> roots;
  for (auto& o : objects)
    if (o && !o->ParentObject()) roots.push_back(o.get());
  for (auto& o : objects)
    if (o) o->MarkDestroyed();
  for (GameObject* o : roots) DestroyNow(o);
  objects.clear();
  hooks.Clear();
  routines.clear();
  invocations.clear();
  destroyQueue.clear();
  ShutdownHooks::RunAll();
}

Engine& Engine::Current() {
  if (!current) throw MissingReference("No engine is running");
  return *current;
}

Engine* Engine::CurrentOrNull() { return current; }
void Engine::MakeCurrent() { current = this; }

double Engine::RealTime() const { return RunClock::Instance().Now(); }

bool Engine::Boot(const std::string& firstScene) {
  StartupHooks::RunAll();
  return LoadSceneNow(firstScene);
}

void Engine::LoadScene(const std::string& name) {
  if (!assets.HasScene(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded: no scene file " + AssetLibrary::ScenePath(name) +
               " in the asset roots");
    return;
  }
  // There is a single pending name, so the last valid request before the next frame wins.
  pendingScene = name;
  hasPendingScene = true;
}

bool Engine::LoadSceneNow(const std::string& name) {
  hasPendingScene = false;
  return ReplaceScene(name);
}

void Engine::DoPendingSceneLoad() {
  if (!hasPendingScene) return;
  // Cleared before the load, so that a LoadScene called from an Awake of the new scene is kept for
  // the following frame.
  hasPendingScene = false;
  ReplaceScene(pendingScene);
}

bool Engine::ReplaceScene(const std::string& name) {
  // Build first, so a bad file leaves the current scene as it was.
  std::vector<GameObject*> built;
  try {
    built = SceneLoader::Create(*this, sceneCache->Scene(assets, name));
  } catch (const std::exception& e) {
    Log::Error(std::string("Scene '") + name + "' couldn't be loaded: " + e.what());
    return false;
  }
  UnloadSceneObjects();
  // Set between the two steps: OnDestroy of the old scene still reads the old name, Awake of the
  // new one reads the new name.
  activeScene = name;
  Activate(built);
  return true;
}

void Engine::UnloadSceneObjects() {
  std::vector<GameObject*> roots;
  // The scene being loaded is already built but not yet registered: it must stay.
  for (auto& o : objects)
    if (o->registered && !o->persistent && !o->ParentObject()) roots.push_back(o.get());
  for (GameObject* o : roots) o->MarkDestroyed();
  for (GameObject* o : roots) DestroyNow(o);
  CompactObjects();
}

void Engine::Frame(float dt) {
  ++frameCount;
  deltaTime = dt;
  gameTime += dt;
  // Service work due by this frame's time runs first, so what it hands over arrives in it.
  RunClock::Instance().Advance(dt);

  DoPendingSceneLoad();
  StartPending();
  for (EngineSystem* s : systems) s->BeginFrame();
  MainThreadDispatcher::Instance().Drain();
  // Objects made by a pointer handler, a network spawn or a dispatched completion start here.
  StartPending();
  RunFixedSteps(dt);
  StartPending();
  RunHook(kHookUpdate);
  RunRoutines();
  // What Update made starts at the next frame's start; its delayed calls wait until then.
  RunInvokes();
  RunHook(kHookLateUpdate);
  for (EngineSystem* s : systems) s->EndFrame();
  DestroyMarked();
}

// Turns variable frame time into whole fixed steps and carries the rest over. With a step of 0.02,
// a frame of 0.05 s runs two steps and leaves 0.01 for the next.
void Engine::RunFixedSteps(float dt) {
  fixedAccumulator += dt;
  int steps = 0;
  // A small tolerance keeps a 0.02 s frame at exactly one step despite rounding.
  while (fixedAccumulator + 1e-7 >= options.fixedDeltaTime) {
    fixedAccumulator -= options.fixedDeltaTime;
    if (++steps > options.maxFixedStepsPerFrame) {
      // Time that cannot be caught up is dropped. With a limit of 8, a 0.25 s frame has 12 steps
      // due: eight run, and the ninth pass clears the remainder.
      fixedAccumulator = 0;
      break;
    }
    // Makes DeltaTime() return the fixed step for the hooks and systems called below.
    inFixedStep = true;
    RunHook(kHookFixedUpdate);
    // What a FixedUpdate spawned takes part in this step already started (frozen rotation...).
    StartPending();
    for (EngineSystem* s : systems) s->FixedStep(options.fixedDeltaTime);
    inFixedStep = false;
  }
  // The tolerance can let a step run slightly early, as at 0.01999995, which leaves a tiny
  // negative remainder.
  if (fixedAccumulator < 0) fixedAccumulator = 0;
}

namespace {
// One pass of the hook `bit`, calling `Hook` (named `name` in error lines) on each listed component.
template <void (Component::*Hook)()>
void RunListed(HookLists& hooks, unsigned bit, std::string_view name) {
  // Listed components are started, enabled and active: nothing to check at their turn.
  hooks.Run(bit, [name](Component* c) { RunGuarded(c, name, [c] { (c->*Hook)(); }); });
}
}  // namespace

void Engine::RunHook(unsigned bit) {
  switch (bit) {
    case kHookUpdate: RunListed<&Component::Update>(hooks, bit, "Update"); break;
    case kHookFixedUpdate: RunListed<&Component::FixedUpdate>(hooks, bit, "FixedUpdate"); break;
    case kHookLateUpdate: RunListed<&Component::LateUpdate>(hooks, bit, "LateUpdate"); break;
  }
}

void Engine::SetApplicationPaused(bool paused) {
  // Objects() returns a copy, so a hook may create objects without disturbing this loop.
  for (GameObject* o : Objects()) {
    if (!o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->comps.size(); ++k) {
      Component* c = o->comps[k].get();
      if (c->IsEnabledFlag()) RunGuarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
  }
}

// Systems are borrowed, not owned, so one must be removed before it is destroyed. They are called
// in the order they were added.
void Engine::AddSystem(EngineSystem* system) { systems.push_back(system); }
void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems, system); }

GameObject* Engine::Instantiate(const TemplateRef& templ, Vector3 position, Quaternion rotation) {
  return SceneLoader::CreateCopy(*this, sceneCache->Template(assets, templ.name), position, rotation);
}

GameObject* Instantiate(const TemplateRef& templ, Vector3 position, Quaternion rotation) {
  return Engine::Current().Instantiate(templ, position, rotation);
}

void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
std::string SceneManager::GetActiveSceneName() { return Engine::Current().ActiveSceneName(); }

}  // namespace engine

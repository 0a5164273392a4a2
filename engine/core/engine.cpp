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
    if (o) o->destroyMarked = true;
  for (GameObject* o : roots) DestroyNow(o);
  objects.clear();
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
  pendingScene = name;
  hasPendingScene = true;
}

bool Engine::LoadSceneNow(const std::string& name) {
  hasPendingScene = false;
  return ReplaceScene(name);
}

void Engine::DoPendingSceneLoad() {
  if (!hasPendingScene) return;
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
  activeScene = name;
  Activate(built);
  return true;
}

void Engine::UnloadSceneObjects() {
  std::vector<GameObject*> roots;
  // The scene being loaded is already built but not yet registered: it must stay.
  for (auto& o : objects)
    if (o->registered && !o->persistent && !o->ParentObject()) roots.push_back(o.get());
  for (GameObject* o : roots) o->destroyMarked = true;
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

void Engine::RunFixedSteps(float dt) {
  fixedAccumulator += dt;
  int steps = 0;
  // A small tolerance keeps a 0.02 s frame at exactly one step despite rounding.
  while (fixedAccumulator + 1e-7 >= options.fixedDeltaTime) {
    fixedAccumulator -= options.fixedDeltaTime;
    if (++steps > options.maxFixedStepsPerFrame) {
      fixedAccumulator = 0;
      break;
    }
    inFixedStep = true;
    RunHook(kHookFixedUpdate);
    // What a FixedUpdate spawned takes part in this step already started (frozen rotation...).
    StartPending();
    for (EngineSystem* s : systems) s->FixedStep(options.fixedDeltaTime);
    inFixedStep = false;
  }
  if (fixedAccumulator < 0) fixedAccumulator = 0;
}

void Engine::StartPending() {
  if (startingPending) return;  // a Start reached a system that asks again: the outer loop goes on
  startingPending = true;
  // A Start may enable or add components: they join the queue and start in this same call.
  while (!startQueue.empty()) {
    startBatch.swap(startQueue);
    for (const Ref<Component>& ref : startBatch) {
      Component* c = ref.Get();
      if (!c || c->started || !c->awoken || !c->enableCalled) continue;
      GameObject* o = c->gameObject();
      if (o->destroyMarked || !o->activeInHierarchy()) continue;
      c->started = true;
      RunGuarded(c, "Start", [c] { c->Start(); });
    }
    startBatch.clear();
  }
  startingPending = false;
}

void Engine::RunHook(unsigned bit) {
  size_t count = objects.size();
  for (size_t i = 0; i < count && i < objects.size(); ++i) {
    GameObject* o = objects[i].get();
    if (!o || !o->registered || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->comps.size(); ++k) {
      Component* c = o->comps[k].get();
      if (!(c->hookMask & bit) || !c->started || !c->IsEnabledFlag()) continue;
      switch (bit) {
        case kHookUpdate: RunGuarded(c, "Update", [c] { c->Update(); }); break;
        case kHookFixedUpdate: RunGuarded(c, "FixedUpdate", [c] { c->FixedUpdate(); }); break;
        case kHookLateUpdate: RunGuarded(c, "LateUpdate", [c] { c->LateUpdate(); }); break;
      }
      if (!o->activeInHierarchy()) break;
    }
  }
}

void Engine::SetApplicationPaused(bool paused) {
  for (GameObject* o : Objects()) {
    if (!o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->comps.size(); ++k) {
      Component* c = o->comps[k].get();
      if (c->IsEnabledFlag()) RunGuarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
  }
}

void Engine::AddSystem(EngineSystem* system) { systems.push_back(system); }
void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems, system); }

GameObject* Engine::CreateObject(std::string name) { return CreateObject(std::move(name), false); }

GameObject* Engine::CreateObject(std::string name, bool building) {
  auto o = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = o.get();
  raw->engine = this;
  raw->creationIndex = nextCreationIndex++;
  raw->registered = !building;
  raw->slot = objects.size();
  objects.push_back(std::move(o));
  return raw;
}

void Engine::Activate(const std::vector<GameObject*>& built) {
  for (GameObject* o : built) o->registered = true;
  for (GameObject* o : built)
    if (o->IsAlive() && !o->destroyMarked && o->activeInHierarchy()) Awaken(o);
}

void Engine::DiscardBuilt(const std::vector<GameObject*>& built) {
  for (GameObject* o : built) objects[o->slot].reset();
  CompactObjects();
}

void Engine::CompactObjects() {
  std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
  for (size_t i = 0; i < objects.size(); ++i) objects[i]->slot = i;
}

GameObject* Engine::Instantiate(const TemplateRef& templ, Vector3 position, Quaternion rotation) {
  return SceneLoader::CreateCopy(*this, sceneCache->Template(assets, templ.name), position, rotation);
}

std::vector<GameObject*> Engine::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects.size());
  for (auto& o : objects)
    if (o && o->registered && !o->destroyMarked) out.push_back(o.get());
  return out;
}

void Engine::MarkForDestroy(Object* target) {
  if (!target || !target->IsAlive()) return;
  if (auto* o = dynamic_cast<GameObject*>(target)) {
    if (o->destroyMarked) return;
    o->destroyMarked = true;
  }
  destroyQueue.emplace_back(target, target->GetLifetime());
}

void Engine::MoveToPersistent(GameObject* object) {
  GameObject* root = object;
  while (root->ParentObject()) root = root->ParentObject();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->persistent = true;
    for (Transform* t : o->transform()->children()) stack.push_back(t->gameObject());
  }
}

void Engine::Awaken(GameObject* object) {
  for (size_t k = 0; k < object->comps.size(); ++k) {
    Component* c = object->comps[k].get();
    if (!c) continue;  // destroyed in this end-of-frame pass; the slot goes after it
    if (!c->awoken) {
      c->awoken = true;
      RunGuarded(c, "Awake", [c] { c->Awake(); });
      // Awake may deactivate or destroy its own object.
      if (!object->activeInHierarchy() || object->destroyMarked) return;
    }
    if (c->IsEnabledFlag()) EnableComponent(c);
  }
}

void Engine::EnableComponent(Component* c) {
  if (c->enableCalled) return;
  c->enableCalled = true;
  if (!c->started) startQueue.emplace_back(c);
  RunGuarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::DisableComponent(Component* c) {
  if (!c->enableCalled) return;
  c->enableCalled = false;
  RunGuarded(c, "OnDisable", [c] { c->OnDisable(); });
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !c->gameObject()->activeInHierarchy()) StopRoutines(b, 0);
}

void Engine::DestroyMarked() {
  if (destroyQueue.empty()) return;
  // Destruction may queue more (OnDestroy destroying others): loop until quiet.
  while (!destroyQueue.empty()) {
    std::vector<std::pair<Object*, std::shared_ptr<Lifetime>>> batch;
    batch.swap(destroyQueue);
    for (auto& [target, life] : batch) {
      if (!life->alive) continue;
      if (auto* o = dynamic_cast<GameObject*>(target))
        DestroyNow(o);
      else
        DestroyComponentNow(static_cast<Component*>(target));
    }
  }
  CompactObjects();
  for (auto& o : objects)
    if (o->hasEmptySlots) {
      std::erase_if(o->comps, [](const std::unique_ptr<Component>& c) { return !c; });
      o->hasEmptySlots = false;
    }
}

void Engine::DestroyNow(GameObject* object) {
  if (!object->IsAlive()) return;
  // Children first, so their OnDestroy can still see the parent.
  std::vector<Transform*> kids = object->transform()->children();
  for (Transform* k : kids) {
    k->gameObject()->destroyMarked = true;
    DestroyNow(k->gameObject());
  }
  auto& comps = object->comps;
  for (size_t k = 0; k < comps.size(); ++k)
    if (comps[k]) DisableComponent(comps[k].get());
  for (size_t k = 0; k < comps.size(); ++k)
    if (comps[k] && comps[k]->awoken) RunGuarded(comps[k].get(), "OnDestroy", [p = comps[k].get()] { p->OnDestroy(); });
  for (size_t k = 0; k < comps.size(); ++k) {
    if (auto* b = dynamic_cast<Behaviour*>(comps[k].get())) {
      StopRoutines(b, 0);
      CancelInvokes(b, nullptr);
    }
  }
  if (Transform* p = object->transform()->parent()) std::erase(p->kids, object->transform());
  objects[object->slot].reset();
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* o = c->gameObject();
  if (c == o->transform()) return;  // a Transform goes only with its object
  DisableComponent(c);
  if (c->awoken) RunGuarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    StopRoutines(b, 0);
    CancelInvokes(b, nullptr);
  }
  for (auto& slot : o->comps)
    if (slot.get() == c) slot.reset();
  o->hasEmptySlots = true;
}

GameObject* Instantiate(const TemplateRef& templ, Vector3 position, Quaternion rotation) {
  return Engine::Current().Instantiate(templ, position, rotation);
}

void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
std::string SceneManager::GetActiveSceneName() { return Engine::Current().ActiveSceneName(); }

}  // namespace engine

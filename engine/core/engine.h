#pragma once
// The running engine: owns the objects of the active scene and the persistent set, and runs the
// frame loop. One Engine is current at a time (the app's, or a test's).

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/asset_library.h"
#include "engine/core/engine_system.h"
#include "engine/core/game_object.h"
#include "engine/core/hook_lists.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {

class SceneCache;

struct EngineOptions {
  /// Asset roots searched in order; the built-in assets folder is usually last.
  std::vector<std::string> assetRoots;
  float fixedDeltaTime = 0.02f;
  /// Upper bound of physics steps in one frame, so a long frame cannot spiral.
  int maxFixedStepsPerFrame = 8;
  uint64_t randomSeed = 1;
  /// The run's clock (RunClock) steps with the frames instead of following the wall clock: for
  /// runs of fixed frames, which then play the same at any speed of the machine.
  bool steppedClock = false;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The current engine; throws MissingReference when there is none.
  static Engine& Current();
  static Engine* CurrentOrNull();
  /// Makes this the current engine (tests that run several worlds in one process).
  void MakeCurrent();

  AssetLibrary& Assets() { return assets; }

  /// Runs the start-up hooks once, then loads `firstScene` at once. Returns false (with an
  /// error line) when the scene cannot be loaded.
  bool Boot(const std::string& firstScene);
  /// Replaces the current scene at the start of the next frame. An unknown scene name is an
  /// error line and nothing changes.
  void LoadScene(const std::string& name);
  /// Replaces the current scene now (outside a frame: the app's first scene, tests).
  bool LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene; }

  /// One frame of `dt` seconds: pending scene load; Start of every component not yet started;
  /// input, network and pointer events; fixed steps (FixedUpdate, physics step, contact calls);
  /// Update, routines, delayed calls; LateUpdate; rendering; end-of-frame destruction.
  void Frame(float dt);

  /// Runs Start of every enabled, awake component (of an active object) that has not started,
  /// in the order they were enabled, including those that a Start adds. Called by the frame
  /// loop and by every system before it delivers a callback, so that no contact, pointer event
  /// or delayed call reaches a component before its Start. Costs nothing when none waits.
  void StartPending();

  /// Sends OnApplicationPause(paused) to every component of the active objects.
  void SetApplicationPaused(bool paused);
  void RequestQuit() { quitRequested = true; }
  /// Destroys every object, persistent ones included, with their OnDisable/OnDestroy, then stops
  /// and joins the background threads (ShutdownHooks). Call it before tearing down the systems
  /// the objects use; the destructor does it otherwise.
  void Shutdown();
  bool QuitRequested() const { return quitRequested; }

  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  /// A new active object in the active scene (owned by the engine).
  GameObject* CreateObject(std::string name);
  /// A copy of a template file, at the given world position and rotation.
  /// Throws SceneError for a missing or bad template.
  GameObject* Instantiate(const TemplateRef& templ, Vector3 position, Quaternion rotation);
  /// Live objects in creation order (persistent ones included).
  std::vector<GameObject*> Objects() const;

  void MarkForDestroy(Object* target);
  void MoveToPersistent(GameObject* object);

  // Clocks.
  float DeltaTime() const { return inFixedStep ? options.fixedDeltaTime : deltaTime; }
  float FrameDeltaTime() const { return deltaTime; }
  double GameTime() const { return gameTime; }
  long FrameCount() const { return frameCount; }
  float FixedDeltaTime() const { return options.fixedDeltaTime; }
  /// The run's clock (RunClock): the wall clock, or the frames' time when stepped.
  double RealTime() const;
  std::mt19937_64& Rng() { return rng; }

  // Delayed calls and routines (used through Behaviour).
  void ScheduleInvoke(Behaviour* owner, const std::string& method, float delay, float rate);
  void CancelInvokes(const Behaviour* owner, const std::string* method);
  bool HasInvoke(const Behaviour* owner, const std::string& method) const;
  int StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutines(const Behaviour* owner, int id);

  /// Scene building: an object created with `building` set is invisible to lookups and gets no
  /// hooks until Activate registers the batch and awakens it in order; DiscardBuilt drops it.
  GameObject* CreateObject(std::string name, bool building);
  void Activate(const std::vector<GameObject*>& built);
  void DiscardBuilt(const std::vector<GameObject*>& built);

  // Lifecycle steps, used by GameObject.
  void Awaken(GameObject* object);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  /// Puts `c` in its hook lists or takes it out, so that they hold exactly the components whose
  /// hooks are due: started, enabled (OnEnable ran and the flag is on) and active in the hierarchy.
  void Relist(Component& c);

 private:
  struct Invocation;
  struct RunningRoutine;

  void DoPendingSceneLoad();
  bool ReplaceScene(const std::string& name);
  void UnloadSceneObjects();
  void RunFixedSteps(float dt);
  void RunHook(unsigned bit);
  void RunRoutines();
  void RunInvokes();
  void DestroyMarked();
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* c);
  /// Drops the emptied slots of `objects` and renumbers the rest.
  void CompactObjects();
  bool ResumeRoutine(RunningRoutine& r);
  HookLists& HooksOf(const Component& c);

  EngineOptions options;
  AssetLibrary assets;
  std::unique_ptr<SceneCache> sceneCache;
  std::vector<std::unique_ptr<GameObject>> objects;
  // Enabled components that have not started yet, in the order they were enabled.
  std::vector<Ref<Component>> startQueue;
  std::vector<Ref<Component>> startBatch;  // kept to reuse its storage
  std::vector<EngineSystem*> systems;
  HookLists hooks;
  std::vector<std::unique_ptr<Invocation>> invocations;
  std::vector<std::unique_ptr<RunningRoutine>> routines;
  // With each target's lifetime: a target may go before its turn (with its parent, or its scene).
  std::vector<std::pair<Object*, std::shared_ptr<Lifetime>>> destroyQueue;
  std::vector<std::pair<Object*, std::shared_ptr<Lifetime>>> destroyBatch;  // kept for its capacity
  // Children of the objects being destroyed, outermost first (kept for its capacity).
  std::vector<Transform*> destroyKids;
  std::string activeScene;
  std::string pendingScene;
  bool hasPendingScene = false;
  bool quitRequested = false;
  bool inFixedStep = false;
  bool startingPending = false;
  int nextRoutineId = 1;
  uint64_t nextCreationIndex = 1;
  float deltaTime = 0;
  double gameTime = 0;
  double fixedAccumulator = 0;
  long frameCount = 0;
  std::mt19937_64 rng;
  Engine* previous = nullptr;
};

/// A copy of a template at a position and rotation, in the current engine.
GameObject* Instantiate(const TemplateRef& templ, Vector3 position, Quaternion rotation);

/// Scene loading as game code sees it.
struct SceneManager {
  /// Loads the scene at the start of the next frame; the current scene's objects go, the
  /// persistent ones stay.
  static void LoadScene(const std::string& name);
  /// Name of the active scene.
  static std::string GetActiveSceneName();
};

}  // namespace engine

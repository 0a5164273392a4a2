#pragma once
// Shared pieces of the engine core tests: a journal of hook calls, a scriptable probe component,
// a component with one field of every kind scene files can set, and a fixture owning an engine
// whose asset root is this folder's assets.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::test {

/// Hook calls in the order they happened, as "label.Hook".
struct Journal {
  static std::vector<std::string>& Lines();
  static void Note(std::string line);
  /// Lines whose hook part is `hook` (e.g. "Start"), in order.
  static std::vector<std::string> Only(const std::string& hook);
};

/// Writes every lifecycle hook to the journal and runs the test's callback for it, if set.
class Probe : public Behaviour {
 public:
  static void Describe(TypeBuilder<Probe>& b) {
    b.Field("label", &Probe::label).Method("Ping", &Probe::Ping).Method("Fail", &Probe::Fail);
  }

  void Awake() override { Run("Awake", onAwake); }
  void OnEnable() override { Run("OnEnable", onEnable); }
  void Start() override { Run("Start", onStart); }
  void FixedUpdate() override { Run("FixedUpdate", onFixedUpdate); }
  void Update() override { Run("Update", onUpdate); }
  void LateUpdate() override { Run("LateUpdate", onLateUpdate); }
  void OnDisable() override { Run("OnDisable", onDisable); }
  void OnDestroy() override { Run("OnDestroy", onDestroy); }

  /// Named method for delayed calls: counts and journals.
  void Ping();
  /// Named method that throws.
  void Fail();

  /// Journal name: the label, or the object's name when no label is set.
  std::string Label() const { return label.empty() ? name() : label; }

  std::string label;
  int pings = 0;
  /// Fixed-step hooks are not journaled unless asked (there are several per frame).
  bool journalFixed = false;
  std::function<void(Probe&)> onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable,
      onDestroy;

 private:
  void Run(const char* hook, const std::function<void(Probe&)>& callback);
};

/// A component with one designer-set field of each kind the core can read.
class FieldHolder : public Behaviour {
 public:
  static void Describe(TypeBuilder<FieldHolder>& b) {
    b.Field("count", &FieldHolder::count)
        .Field("speed", &FieldHolder::speed)
        .Field("flag", &FieldHolder::flag)
        .Field("text", &FieldHolder::text)
        .Field("offset", &FieldHolder::offset)
        .Field("tint", &FieldHolder::tint)
        .Field("mask", &FieldHolder::mask)
        .Field("spawn", &FieldHolder::spawn)
        .Field("target", &FieldHolder::target)
        .Field("anchor", &FieldHolder::anchor)
        .Field("probe", &FieldHolder::probe)
        .Field("targets", &FieldHolder::targets);
  }

  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string text;
  Vector3 offset;
  Color tint;
  LayerMask mask;
  TemplateRef spawn;
  Ref<GameObject> target;
  Ref<Transform> anchor;
  Ref<Probe> probe;
  std::vector<Ref<GameObject>> targets;
};

/// While it lives, the run's wall clock reads what the test sets instead of the steady clock, so
/// a wait in wall time is checked at exact readings rather than by sleeping.
class ManualWallClock {
 public:
  explicit ManualWallClock(double seconds);
  ~ManualWallClock();
  ManualWallClock(const ManualWallClock&) = delete;
  ManualWallClock& operator=(const ManualWallClock&) = delete;
  void Set(double seconds);
};

/// Registers the test components under their class names.
void RegisterTestComponents();

/// An engine over tests/core/assets with a log capture; the journal and the dispatcher start empty.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest();
  ~CoreTest() override;

  static EngineOptions Options();
  /// Runs `frames` frames of `dt` seconds.
  void Step(int frames = 1, float dt = 0.02f);
  /// A new active object carrying a Probe (journaled under the object's name).
  Probe* MakeProbe(const std::string& objectName);

  LogCapture log;
  std::unique_ptr<Engine> engine;
};

}  // namespace engine::test

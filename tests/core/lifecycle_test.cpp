// Order and timing of the lifecycle hooks, destruction and scene changes.

#include "engine/core/engine.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

class LifecycleTest : public CoreTest {};

// No frame runs here, so both hooks have to come from inside AddComponent itself. Start is missing
// from the list because it waits for a frame.
TEST_F(LifecycleTest, AddComponentOnActiveObjectRunsAwakeAndOnEnableAtOnce) {
  MakeProbe("A");
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake", "A.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  go->AddComponent<Probe>();
  Step(2);
  EXPECT_TRUE(Journal::Lines().empty());

  // Activation runs the deferred Awake and OnEnable within SetActive; only Start and the updates
  // wait for the Step that follows.
  go->SetActive(true);
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake", "A.OnEnable"}));
  Step();
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
  MakeProbe("A");
  Step(3);
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.Update",
                                     "A.LateUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringStartStartsInTheSamePass) {
  // B is created in the middle of A's Start. Its Awake and OnEnable run inside AddComponent, and
  // the Start pass then goes on to reach B before any Update begins, so B takes part fully in this
  // frame.
  MakeProbe("A")->onStart = [](Probe&) { GameObject::Create("B")->AddComponent<Probe>(); };
  Step();
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "B.Awake", "B.OnEnable", "B.Start",
                                     "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  bool added = false;
  MakeProbe("A")->onUpdate = [&](Probe& self) {
    // exchange returns the old value, false only on the first Update, so a single component is
    // added however many frames run. The label is set after AddComponent returns, so the new
    // probe's Awake and OnEnable are journaled under the object's name, "A", and only its later
    // hooks as "A2". Clearing the journal between the steps drops those early lines.
    if (!std::exchange(added, true)) self.gameObject()->AddComponent<Probe>()->label = "A2";
  };
  Step();
  Journal::Lines().clear();
  Step();
  EXPECT_EQ(Journal::Lines(), (Lines{"A2.Start", "A.Update", "A2.Update", "A.LateUpdate", "A2.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsActiveChildren) {
  Probe* parent = MakeProbe("P");
  Probe* child = MakeProbe("C");
  child->transform()->SetParent(parent->transform());
  // The sleeper is inactive in its own right, so its probe has not been awoken. Switching P off
  // and on must neither send it hooks nor activate it.
  GameObject* sleeper = GameObject::Create("S");
  sleeper->SetActive(false);
  sleeper->AddComponent<Probe>();
  sleeper->transform()->SetParent(child->transform());
  Step();
  Journal::Lines().clear();

  parent->gameObject()->SetActive(false);
  // Parent before child, both here and on reactivation; destruction goes the other way, children
  // first.
  EXPECT_EQ(Journal::Lines(), (Lines{"P.OnDisable", "C.OnDisable"}));
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  EXPECT_TRUE(child->gameObject()->activeSelf());
  Step();
  EXPECT_EQ(Journal::Lines().size(), 2u) << "inactive objects get no Update";

  Journal::Lines().clear();
  parent->gameObject()->SetActive(true);
  EXPECT_EQ(Journal::Lines(), (Lines{"P.OnEnable", "C.OnEnable"}));
  EXPECT_FALSE(sleeper->activeInHierarchy());
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsReparentingAndAncestorsDeepDown) {
  GameObject* off = GameObject::Create("Off");
  off->SetActive(false);
  GameObject* top = GameObject::Create("Top");
  GameObject* leaf = top;
  for (int i = 0; i < 5000; ++i) {  // deep enough that a walk per call would show
    GameObject* next = GameObject::Create("Link");
    next->transform()->SetParent(leaf->transform(), false);
    leaf = next;
  }
  EXPECT_TRUE(leaf->activeInHierarchy());
  // Only the top of the chain is moved, yet the leaf 5000 links below must report the change at
  // once.
  top->transform()->SetParent(off->transform());
  EXPECT_FALSE(leaf->activeInHierarchy());
  off->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
  top->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  // Top was switched off itself just before, so leaving its parent for the root does not bring the
  // chain back.
  top->transform()->SetParent(nullptr);
  EXPECT_FALSE(leaf->activeInHierarchy()) << "inactive itself wherever it goes";
  top->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
  Step();  // the frame loop copes with the depth
}

TEST_F(LifecycleTest, SetEnabledRunsOnDisableAndOnEnableAndGatesUpdate) {
  Probe* p = MakeProbe("A");
  // Disabled before any frame has run: OnDisable answers the earlier OnEnable at once, and Start
  // is held back until the probe is enabled again.
  p->SetEnabled(false);
  Step();
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable"})) << "no Start while disabled";

  Journal::Lines().clear();
  p->SetEnabled(true);
  // The second call changes nothing, so the journal must still show a single OnEnable.
  p->SetEnabled(true);
  Step();
  EXPECT_EQ(Journal::Lines(), (Lines{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

// A new inactive object to move others under.
Transform* Inactive() {
  GameObject* off = GameObject::Create("Off");
  off->SetActive(false);
  return off->transform();
}

// The frame reaches started components in object order, then component order, whatever order
// they were enabled in; a change during the pass counts when its place is still ahead.
TEST_F(LifecycleTest, UpdateFollowsObjectOrderAndChangesDuringThePass) {
  // Each case arranges four started probes between two frames and lists the Update lines of the
  // second frame alone. A2 is a second probe on A's object, so the undisturbed order is A, A2, B,
  // C: both components of the first object come before the next object.
  struct Case {
    const char* what;
    std::function<void(Probe& a, Probe& b, Probe& c, Probe& a2)> arrange;
    Lines updates;
  };
  const std::vector<Case> cases = {
      {"enabled again in reverse order",
       [](Probe& a, Probe& b, Probe& c, Probe& a2) {
         for (Probe* p : {&a, &b, &c, &a2}) p->SetEnabled(false);
         // Enabled as C, A2, B, A. If the order of enabling counted, the frame would run that way
         // round; the expected list is still A, A2, B, C.
         for (Probe* p : {&c, &a2, &b, &a}) p->SetEnabled(true);
       },
       {"A.Update", "A2.Update", "B.Update", "C.Update"}},
      {"a later one enabled by an earlier one's Update runs in the pass",
       [](Probe& a, Probe&, Probe& c, Probe&) {
         c.SetEnabled(false);
         // The callback runs after arrange has returned. Capturing by reference is still valid,
         // since c refers to the probe itself and not to a local of arrange.
         a.onUpdate = [&c](Probe&) { c.SetEnabled(true); };
       },
       {"A.Update", "A2.Update", "B.Update", "C.Update"}},
      {"an earlier one enabled by a later one's Update waits for the next frame",
       [](Probe& a, Probe&, Probe& c, Probe&) {
         a.SetEnabled(false);
         // A's place comes before C's, so the pass has already gone by when A is enabled, and A
         // has no line in this frame.
         c.onUpdate = [&a](Probe&) { a.SetEnabled(true); };
       },
       {"A2.Update", "B.Update", "C.Update"}},
      {"disabled, deactivated or re-enabled by an earlier Update",
       [](Probe& a, Probe& b, Probe& c, Probe& a2) {
         // All three changes hit places still ahead of A. A2 and B drop out, while C, switched off
         // and on again, must run exactly once: neither lost nor visited twice.
         a.onUpdate = [&](Probe&) {
           a2.SetEnabled(false);
           b.gameObject()->SetActive(false);
           c.SetEnabled(false);
           c.SetEnabled(true);
         };
       },
       {"A.Update", "C.Update"}},
      {"moved under an inactive object (out of play, not disabled)",
       [](Probe&, Probe& b, Probe&, Probe&) { b.transform()->SetParent(Inactive()); },
       {"A.Update", "A2.Update", "C.Update"}},
      {"moved under an inactive object by an earlier Update",
       [](Probe& a, Probe& b, Probe&, Probe&) {
         a.onUpdate = [&b](Probe&) { b.transform()->SetParent(Inactive()); };
       },
       {"A.Update", "A2.Update", "C.Update"}},
      {"moved out of play and back",
       [](Probe&, Probe& b, Probe&, Probe&) {
         b.transform()->SetParent(Inactive());
         // Coming back to the root restores B to its place between A2 and C, not to the end of the
         // order.
         b.transform()->SetParent(nullptr);
       },
       {"A.Update", "A2.Update", "B.Update", "C.Update"}},
      {"disabled while out of play, then back",
       [](Probe&, Probe& b, Probe&, Probe&) {
         b.transform()->SetParent(Inactive());
         // Disabling B while it is already out of play must be remembered: the return to the root
         // alone may not put it back among the updated components.
         b.SetEnabled(false);
         b.transform()->SetParent(nullptr);
       },
       {"A.Update", "A2.Update", "C.Update"}},
      {"disabled while out of play, back, then enabled",
       [](Probe&, Probe& b, Probe&, Probe&) {
         b.transform()->SetParent(Inactive());
         b.SetEnabled(false);
         b.transform()->SetParent(nullptr);
         // Enabled only after the return, so this call is what brings B back into the pass, again
         // at its own place.
         b.SetEnabled(true);
       },
       {"A.Update", "A2.Update", "B.Update", "C.Update"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case needs a world without the previous case's probes, whose callbacks and Update
    // lines would otherwise mix with its own.
    engine->Shutdown();
    Journal::Lines().clear();
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    Probe* c = MakeProbe("C");
    Probe* a2 = a->gameObject()->AddComponent<Probe>();
    a2->label = "A2";
    // Lets all four probes run Start, so the cases deal with components already being updated and
    // not with ones waiting to start.
    Step();
    k.arrange(*a, *b, *c, *a2);
    Journal::Lines().clear();
    Step();
    EXPECT_EQ(Journal::Only("Update"), k.updates);
  }
}

TEST_F(LifecycleTest, DisabledComponentOfAnInactiveObjectIsAwokenButNotEnabled) {
  GameObject* go = GameObject::Create("A");
  go->SetActive(false);
  // The probe is disabled before it was ever awoken. Activation still runs Awake, which doesn't
  // depend on the enabled flag, but OnEnable and Start do. OnDisable is missing too, as the probe
  // was never enabled in play.
  go->AddComponent<Probe>()->SetEnabled(false);
  go->SetActive(true);
  Step();
  EXPECT_EQ(Journal::Lines(), (Lines{"A.Awake"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Probe* victim = MakeProbe("B");
  Ref<GameObject> victimRef = victim->gameObject();
  Ref<Probe> probeRef = victim;
  bool sawVictim = false;
  // Created after the victim, so B comes first in object order and has had its Update by the time
  // A calls Destroy.
  Probe* killer = MakeProbe("A");
  killer->onUpdate = [&](Probe&) {
    // The reference is empty by the second Step, and the check keeps Destroy from being called
    // again then.
    if (victimRef) Destroy(victimRef.Get());
    // Read right after Destroy: the reference must still hold and the component must still be
    // found on the object.
    sawVictim = victimRef && victimRef->GetComponent<Probe>() == victim;
  };
  Step();
  EXPECT_TRUE(sawVictim) << "the object stays usable during the frame of its Destroy";
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(probeRef);
  Lines tail(Journal::Lines().end() - 3, Journal::Lines().end());
  // B's teardown comes after A.LateUpdate, the last hook of the frame's update passes.
  EXPECT_EQ(tail, (Lines{"A.LateUpdate", "B.OnDisable", "B.OnDestroy"}));
  Step();
  EXPECT_EQ(Journal::Lines().back(), "A.LateUpdate");
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenFirst) {
  Probe* parent = MakeProbe("P");
  Probe* child = MakeProbe("C");
  child->transform()->SetParent(parent->transform());
  Ref<GameObject> childRef = child->gameObject();
  Journal::Lines().clear();

  Destroy(parent->gameObject());
  Step();
  // The two hooks are compared separately, so the test fixes child before parent for each but not
  // how OnDisable and OnDestroy interleave.
  EXPECT_EQ(Journal::Only("OnDisable"), (Lines{"C.OnDisable", "P.OnDisable"}));
  EXPECT_EQ(Journal::Only("OnDestroy"), (Lines{"C.OnDestroy", "P.OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(engine->Objects().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  Probe* p = MakeProbe("A");
  GameObject* go = p->gameObject();
  Destroy(p);
  Step();
  EXPECT_EQ(Journal::Only("OnDestroy"), (Lines{"A.OnDestroy"}));
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  // The object outlives its component, which is why the plain pointer go can still be used after
  // the frame.
  EXPECT_EQ(GameObject::Find("A"), go);
}

TEST_F(LifecycleTest, DestroyInOnDestroyIsHandledInTheSameFrame) {
  Probe* second = MakeProbe("B");
  Ref<GameObject> secondRef = second->gameObject();
  Probe* first = MakeProbe("A");
  // This Destroy is called while the end-of-frame destruction is already under way. A single Step
  // has to finish both objects, so a request added at that point must be handled in the same
  // frame.
  first->onDestroy = [&](Probe&) { Destroy(secondRef.Get()); };
  Destroy(first->gameObject());
  Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(Journal::Only("OnDestroy"), (Lines{"A.OnDestroy", "B.OnDestroy"}));
}

TEST_F(LifecycleTest, OnDestroyMayActivateAnObjectThatLostAComponentInTheSameFrame) {
  GameObject* panel = GameObject::Create("Panel");
  panel->SetActive(false);
  Probe* gone = panel->AddComponent<Probe>();
  panel->AddComponent<Probe>()->label = "shown";
  Probe* player = MakeProbe("Player");
  // Activates Panel from inside the destruction phase, in the frame that also removes one of
  // Panel's probes. Waking the panel must deal only with the probe that is left, "shown".
  player->onDestroy = [panel](Probe&) { panel->SetActive(true); };
  Destroy(gone);
  Destroy(player->gameObject());
  Step();
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(panel->GetComponents<Probe>().size(), 1u);
  EXPECT_EQ(Journal::Only("Awake").back(), "shown.Awake");
}

TEST_F(LifecycleTest, LoadSceneHappensAtTheStartOfTheNextFrame) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  // Gets Awake, OnEnable and Start out of the way, so that the next frame journals only Update and
  // LateUpdate.
  Step();
  Journal::Lines().clear();
  std::string sceneDuringFrame;
  GameObject::Find("BetaObject")->GetComponent<Probe>()->onUpdate = [&](Probe&) {
    SceneManager::LoadScene("alpha");
    // Read straight after the request: LoadScene only asks for the change, so the active name is
    // still the old one.
    sceneDuringFrame = SceneManager::GetActiveSceneName();
  };
  Step();
  EXPECT_EQ(sceneDuringFrame, "beta");
  EXPECT_NE(GameObject::Find("BetaObject"), nullptr) << "the old scene lasts to the end of the frame";
  EXPECT_EQ(Journal::Lines(), (Lines{"beta.Update", "beta.LateUpdate"}));

  Journal::Lines().clear();
  Step();
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "alpha");
  EXPECT_EQ(GameObject::Find("BetaObject"), nullptr);
  // The first six lines are enough to show that the old scene is fully torn down before the first
  // new object wakes; the Start and update lines after them are left out.
  Lines head(Journal::Lines().begin(), Journal::Lines().begin() + 6);
  EXPECT_EQ(head, (Lines{"beta.OnDisable", "beta.OnDestroy", "player.Awake", "player.OnEnable", "ground.Awake",
                         "ground.OnEnable"}));
}

TEST_F(LifecycleTest, ReloadingTheActiveSceneReplacesItsObjects) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  // A lookup by name would find the new copy after the reload; the reference is tied to the old
  // object and goes empty with it.
  Ref<GameObject> old = GameObject::Find("BetaObject");
  SceneManager::LoadScene("beta");
  // The replacement happens at the start of this frame, before Start hooks run, so only the new
  // copy gets a Start.
  Step();
  EXPECT_FALSE(old);
  GameObject* fresh = GameObject::Find("BetaObject");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(engine->Objects().size(), 1u);
  EXPECT_EQ(Journal::Only("Start"), (Lines{"beta.Start"})) << "the old copy never started";
}

TEST_F(LifecycleTest, DestroyPendingWhenASceneIsReplacedTouchesNothingLater) {
  GameObject* doomed = GameObject::Create("Doomed");
  // Queued for the end of a frame, but the load below destroys the object first. The request left
  // behind must not act on whatever takes its place.
  Destroy(doomed);
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  // Objects made now may reuse the memory of the one the load already destroyed.
  std::vector<Ref<GameObject>> later;
  // Several objects make it likelier that one lands on the freed memory, where a request kept by
  // address alone would destroy it.
  for (int i = 0; i < 8; ++i) later.push_back(GameObject::Create("Later"));
  Step();
  for (auto& r : later) EXPECT_TRUE(r);
  EXPECT_NE(GameObject::Find("BetaObject"), nullptr);
}

TEST_F(LifecycleTest, DontDestroyOnLoadKeepsAnObjectAndItsChildrenAcrossLoads) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  GameObject* keeper = GameObject::Create("Keeper");
  GameObject* child = GameObject::Create("KeeperChild");
  child->transform()->SetParent(keeper->transform());
  // Called on the child, yet the parent has to persist as well: keeping an object keeps the whole
  // tree it belongs to.
  DontDestroyOnLoad(child);
  Ref<GameObject> keeperRef = keeper, childRef = child;

  SceneManager::LoadScene("alpha");
  Step();
  EXPECT_TRUE(keeperRef);
  EXPECT_TRUE(childRef);
  EXPECT_TRUE(keeper->IsPersistent());
  EXPECT_EQ(GameObject::Find("BetaObject"), nullptr);
  EXPECT_NE(GameObject::Find("Player"), nullptr);
}

TEST_F(LifecycleTest, UnknownSceneIsAnErrorAndChangesNothing) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  SceneManager::LoadScene("nowhere");
  Step();
  EXPECT_TRUE(log.Contains("[error] Scene 'nowhere' couldn't be loaded"));
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "beta");
  EXPECT_NE(GameObject::Find("BetaObject"), nullptr);
  // No OnDestroy at all means the scene was found to be missing before the current one was
  // touched.
  EXPECT_TRUE(Journal::Only("OnDestroy").empty());
}

TEST_F(LifecycleTest, SceneThatFailsToParseLeavesTheCurrentSceneIntact) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  size_t before = engine->Objects().size();
  SceneManager::LoadScene("bad_json");
  Step();
  EXPECT_TRUE(log.Contains("[error] Scene 'bad_json' couldn't be loaded"));
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "beta");
  // An equal count also rules out objects from the failed scene staying behind, which the checks
  // on the old scene alone would miss.
  EXPECT_EQ(engine->Objects().size(), before);
  EXPECT_TRUE(Journal::Only("OnDestroy").empty());
}

TEST_F(LifecycleTest, ShuttingTheEngineDownDestroysEveryObject) {
  MakeProbe("SceneObject");
  Probe* kept = MakeProbe("Kept");
  DontDestroyOnLoad(kept->gameObject());
  Step();
  // Persistence protects an object from scene loads, not from the engine's end. The journal is
  // static and can still be read afterwards, and the fixture's own reset then finds nothing left
  // to do.
  engine.reset();
  EXPECT_EQ(Journal::Only("OnDestroy"), (Lines{"SceneObject.OnDestroy", "Kept.OnDestroy"}));
}

}  // namespace
}  // namespace engine::test

// Ref<T> as the game's "missing" check, and the error boundary around hooks.

#include <algorithm>

#include "engine/core/engine.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

// Checks that a Ref turns empty once its target is destroyed, and that an exception in one hook
// does not spread. Using an empty Ref throws MissingReference, which the engine catches around
// each hook and logs as one line naming the class, the hook and the object. The boundary tests
// pair a throwing probe with a sound one to show that the frame goes on.
class RefTest : public CoreTest {};

TEST_F(RefTest, EmptyWhenUnsetOrDestroyed) {
  Ref<GameObject> unset;
  EXPECT_FALSE(unset);
  EXPECT_EQ(unset.Get(), nullptr);

  Probe* p = MakeProbe("A");
  Ref<GameObject> object = p->gameObject();
  Ref<Probe> component = p;
  // A Ref to a base type follows the same target, so it empties together with the others.
  Ref<Behaviour> asBase = component;
  EXPECT_TRUE(object);
  EXPECT_EQ(asBase.Get(), p);

  Destroy(p->gameObject());
  Step();
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(asBase);
  EXPECT_TRUE(object == nullptr);
}

TEST_F(RefTest, DereferencingAnEmptyRefThrowsMissingReference) {
  Ref<GameObject> unset;
  EXPECT_THROW(unset->name(), MissingReference);

  Ref<GameObject> destroyed = GameObject::Create("Gone");
  Destroy(destroyed.Get());
  Step();
  try {
    (void)destroyed->name();
    // Reached only if the access returns normally.
    FAIL() << "no exception";
  } catch (const MissingReference& e) {
    // A destroyed target and a ref that was never set give different messages, so the log tells
    // the two apart.
    EXPECT_STREQ(e.what(), "The object has been destroyed but is still being accessed");
  }
}

TEST_F(RefTest, ComparesByTarget) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  Ref<GameObject> a1 = a, a2 = a, rb = b, none;
  EXPECT_TRUE(a1 == a2);
  EXPECT_FALSE(a1 == rb);
  EXPECT_TRUE(a1 == a);
  // Two empty refs are equal, and below a destroyed target equals an unset one.
  EXPECT_TRUE(none == Ref<GameObject>());

  Destroy(a);
  Step();
  EXPECT_TRUE(a1 == none) << "a destroyed target reads as missing";
}

TEST_F(RefTest, RefCastGivesTheDerivedTypeOrEmpty) {
  Probe* p = MakeProbe("A");
  Ref<Component> base = p;
  EXPECT_EQ(RefCast<Probe>(base).Get(), p);
  // A wrong type gives an empty ref, not an exception.
  EXPECT_FALSE(RefCast<FieldHolder>(base));
}

// Which hook throws; each case gets an object "Bad" whose probe throws there, next to a sound one.
struct BoundaryCase {
  const char* hook;
  // Names one of the probe's callback members, so a single test body can plant the throw in any
  // hook.
  std::function<void(Probe&)> Probe::*callback;
  int expectedErrors;  // over two frames and a destroy
};

class ErrorBoundaryTest : public CoreTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(ErrorBoundaryTest, ThrowingHookLogsOneLineAndTheRestCarriesOn) {
  const BoundaryCase& c = GetParam();
  GameObject* bad = GameObject::Create("Bad");
  // AddComponent on an active object would run Awake and OnEnable at once, before the callback is
  // set.
  bad->SetActive(false);
  Probe* p = bad->AddComponent<Probe>();
  p->*c.callback = [](Probe&) { throw std::runtime_error("boom"); };
  Probe* good = MakeProbe("Good");
  bad->SetActive(true);
  Step(2);
  Destroy(bad);
  Step();

  std::string line = std::string("Probe.") + c.hook + " on 'Bad': boom";
  EXPECT_EQ(log.Count(LogLevel::Error, line), c.expectedErrors);
  // The total equals the count of the expected line, so no other error was logged.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), c.expectedErrors);
  auto updates = Journal::Only("Update");
  EXPECT_EQ(std::count(updates.begin(), updates.end(), "Good.Update"), 3);
  EXPECT_TRUE(good->IsAlive());
}

// Update and LateUpdate fail in all three frames, the last being the one that ends with the
// destroy. The other hooks fail once; a Start that threw is not tried again.
INSTANTIATE_TEST_SUITE_P(Hooks, ErrorBoundaryTest,
                         ::testing::Values(BoundaryCase{"Awake", &Probe::onAwake, 1},
                                           BoundaryCase{"OnEnable", &Probe::onEnable, 1},
                                           BoundaryCase{"Start", &Probe::onStart, 1},
                                           BoundaryCase{"Update", &Probe::onUpdate, 3},
                                           BoundaryCase{"LateUpdate", &Probe::onLateUpdate, 3},
                                           BoundaryCase{"OnDisable", &Probe::onDisable, 1},
                                           BoundaryCase{"OnDestroy", &Probe::onDestroy, 1}),
                         [](const auto& info) { return std::string(info.param.hook); });

// A plain test on the parameterised fixture: it has no parameter, so it must not call GetParam.
TEST_F(ErrorBoundaryTest, MissingReferenceStopsOnlyTheUpdateThatHitIt) {
  Ref<GameObject> target;
  int reached = 0;
  MakeProbe("Seeker")->onUpdate = [&](Probe&) {
    // The unset ref throws here, so the counter below stays at 0.
    target->SetActive(false);
    ++reached;
  };
  int goodUpdates = 0;
  MakeProbe("Good")->onUpdate = [&](Probe&) { ++goodUpdates; };
  Step(2);
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(goodUpdates, 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "Probe.Update on 'Seeker': A reference is not set to an object"), 2);
}

}  // namespace
}  // namespace engine::test

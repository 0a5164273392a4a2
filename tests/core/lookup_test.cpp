// Lookups by name, tag and component, and the order they report objects in.

#include "engine/core/engine.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

// Checks what the lookups return and what they skip. Searches across the engine, by name or tag,
// see active objects only, oldest first, and ignore anything marked for destruction. Searches from
// an object go by type or class name, on the object itself or up and down its tree. A failed
// lookup gives null or an empty list.
class LookupTest : public CoreTest {};

std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
  std::vector<std::string> out;
  for (GameObject* o : objects) out.push_back(o->name());
  return out;
}

TEST_F(LookupTest, TagLookupsSeeActiveObjectsInCreationOrder) {
  GameObject* keeper = GameObject::Create("Keeper");
  keeper->SetTag("Enemy");
  // Without this the load on the next line would destroy the keeper, the oldest of the three
  // tagged objects.
  DontDestroyOnLoad(keeper);
  ASSERT_TRUE(engine->LoadSceneNow("alpha"));
  GameObject* late = GameObject::Create("Late");
  late->SetTag("Enemy");

  std::vector<GameObject*> enemies = GameObject::FindGameObjectsWithTag("Enemy");
  EXPECT_EQ(Names(enemies), (std::vector<std::string>{"Keeper", "Enemy", "Late"}));
  // Stops here on a wrong count, since enemies[1] is read below.
  ASSERT_EQ(enemies.size(), 3u);
  EXPECT_TRUE(enemies[1]->activeSelf()) << "the inactive Enemy of the file is never found";
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), keeper);

  // FindWithTag returns the first active match, so the next oldest takes over.
  keeper->SetActive(false);
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), enemies[1]);
  EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Nobody").empty());
}

TEST_F(LookupTest, FindByNameSkipsInactiveObjectsAndChildrenOfInactiveParents) {
  ASSERT_TRUE(engine->LoadSceneNow("alpha"));
  GameObject* enemy = GameObject::Find("Enemy");
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(enemy->activeSelf());
  // Found once while active; otherwise the null result below would prove nothing.
  GameObject* ground = GameObject::Find("GroundCheck");
  ASSERT_NE(ground, nullptr);

  // GroundCheck is not touched itself: it drops out because its parent is now inactive.
  GameObject::Find("Player")->SetActive(false);
  EXPECT_EQ(GameObject::Find("Player"), nullptr);
  EXPECT_EQ(GameObject::Find("GroundCheck"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

TEST_F(LookupTest, ObjectMarkedForDestroyIsNoLongerFound) {
  GameObject* a = GameObject::Create("A");
  Destroy(a);
  // No Step in between: the mark alone hides the object from lookups, while the pointer stays
  // usable until the end of the frame.
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_EQ(a->name(), "A");
}

TEST_F(LookupTest, GetComponentByTypeAndByClassName) {
  GameObject* go = GameObject::Create("A");
  Probe* probe = go->AddComponent<Probe>();
  FieldHolder* holder = go->AddComponent<FieldHolder>();
  EXPECT_EQ(go->GetComponent<Probe>(), probe);
  EXPECT_EQ(go->GetComponent<Behaviour>(), probe) << "first component of a base type";
  EXPECT_EQ(go->GetComponent("FieldHolder"), holder);
  EXPECT_EQ(go->GetComponent("Probe"), probe);
  // The transform counts as a component and can be asked for by class name too.
  EXPECT_EQ(go->GetComponent("Transform"), go->transform());
  EXPECT_EQ(go->GetComponent("Nothing"), nullptr);
  EXPECT_EQ(probe->GetComponent<FieldHolder>(), holder);

  Destroy(holder);
  // Components are removed at the end of a frame, so the lookups below need one.
  Step();
  EXPECT_EQ(go->GetComponent<FieldHolder>(), nullptr);
  EXPECT_EQ(go->GetComponent("FieldHolder"), nullptr);
}

TEST_F(LookupTest, AddComponentByUnknownClassNameIsAnError) {
  GameObject* go = GameObject::Create("A");
  EXPECT_EQ(go->AddComponent("Nothing"), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Can't add component 'Nothing' to 'A': no component class of that name"));
  // The cast shows that the name built a real Probe, not just some component.
  EXPECT_NE(dynamic_cast<Probe*>(go->AddComponent("Probe")), nullptr);
}

TEST_F(LookupTest, GetComponentInParentAndInChildren) {
  GameObject* root = GameObject::Create("Root");
  FieldHolder* rootHolder = root->AddComponent<FieldHolder>();
  GameObject* mid = GameObject::Create("Mid");
  mid->transform()->SetParent(root->transform());
  GameObject* leaf = GameObject::Create("Leaf");
  leaf->transform()->SetParent(mid->transform());
  Probe* leafProbe = leaf->AddComponent<Probe>();

  EXPECT_EQ(leaf->GetComponentInParent<FieldHolder>(), rootHolder);
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), leafProbe) << "the object itself comes first";
  // The search climbs and does not look below: the only Probe is on the leaf.
  EXPECT_EQ(mid->GetComponentInParent<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), leafProbe);
  EXPECT_EQ(root->GetComponentInChildren<FieldHolder>(), rootHolder);

  mid->SetActive(false);
  // The leaf is active itself, but its inactive parent hides it; passing true includes such
  // objects.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), leafProbe);
}

}  // namespace
}  // namespace engine::test

// Scene and template files: what they set, how they refer to objects, and how they fail.

#include "engine/core/engine.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

class SceneFileTest : public CoreTest {};

std::vector<std::string> RootNames(Engine& e) {
  std::vector<std::string> out;
  for (GameObject* o : e.Objects())
    if (!o->ParentObject()) out.push_back(o->name());
  return out;
}

TEST_F(SceneFileTest, ObjectsAndFieldsAreReadInFileOrder) {
  ASSERT_TRUE(engine->LoadSceneNow("alpha"));
  EXPECT_EQ(RootNames(*engine), (Lines{"Player", "Enemy", "Enemy", "Holder", "Quiet"}));

  GameObject* player = GameObject::Find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->layer(), LayerMask::NameToLayer("Player"));
  EXPECT_EQ(player->transform()->position(), (Vector3{1, 2, 0}));
  GameObject* ground = GameObject::Find("GroundCheck");
  EXPECT_EQ(ground->ParentObject(), player);
  EXPECT_EQ(ground->transform()->position(), (Vector3{1, 1.5f, 0}));

  auto* h = GameObject::Find("Holder")->GetComponent<FieldHolder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->text, "سلام");
  EXPECT_EQ(h->offset, (Vector3{1, 2, 3}));
  EXPECT_EQ(h->tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(h->mask.value, (1u << 1) | (1u << 2));
  EXPECT_EQ(h->spawn.name, "crate");
  EXPECT_EQ(h->target.Get(), player);
  EXPECT_EQ(h->anchor.Get(), ground->transform());
  EXPECT_EQ(h->probe.Get(), ground->GetComponent<Probe>());
  ASSERT_EQ(h->targets.size(), 3u);
  EXPECT_EQ(h->targets[0].Get(), player);
  EXPECT_FALSE(h->targets[1]);
  EXPECT_EQ(h->targets[2].Get(), h->gameObject());
}

TEST_F(SceneFileTest, ObjectsAwakeInFileOrderAndDisabledComponentsStayDisabled) {
  ASSERT_TRUE(engine->LoadSceneNow("alpha"));
  EXPECT_EQ(Journal::Lines(),
            (Lines{"player.Awake", "player.OnEnable", "ground.Awake", "ground.OnEnable", "quiet.Awake"}));
  EXPECT_FALSE(GameObject::Find("Quiet")->GetComponent<Probe>()->enabled());
}

TEST_F(SceneFileTest, TemplatesWithOverridesAndIncludes) {
  ASSERT_TRUE(engine->LoadSceneNow("with_templates"));
  EXPECT_EQ(RootNames(*engine), (Lines{"Shared1", "Shared2", "Local", "Crate"}));

  GameObject* crate = GameObject::Find("Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->tag(), "Pickup");
  EXPECT_EQ(crate->transform()->position(), (Vector3{5, 0, 0}));
  auto* h = crate->GetComponent<FieldHolder>();
  EXPECT_EQ(h->count, 9) << "overridden by the scene";
  EXPECT_FLOAT_EQ(h->speed, 2.5f) << "kept from the template";
  EXPECT_EQ(h->anchor.Get(), crate->transform()->Find("Lid"));
  EXPECT_EQ(crate->GetComponents<Probe>().size(), 1u) << "a component of a type the template has is merged";
  EXPECT_EQ(crate->GetComponent<Probe>()->label, "crate-extra");
}

TEST_F(SceneFileTest, ATemplateRenamedAndNestedKeepsItsOwnReferences) {
  ASSERT_TRUE(engine->LoadSceneNow("renamed_template"));
  GameObject* big = GameObject::Find("Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetComponent<FieldHolder>()->anchor.Get(), big->transform()->Find("Lid"));
}

TEST_F(SceneFileTest, InstantiateCopiesATemplateAtAPositionAwake) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  Journal::Lines().clear();
  GameObject* first = Instantiate(TemplateRef{"crate"}, {3, 4, 0}, Quaternion::Euler(0, 0, 90));
  GameObject* second = Instantiate(TemplateRef{"crate"}, {-3, 0, 0}, Quaternion::identity());
  EXPECT_EQ(Journal::Lines(), (Lines{"crate.Awake", "crate.OnEnable", "crate.Awake", "crate.OnEnable"}));

  EXPECT_EQ(first->transform()->position(), (Vector3{3, 4, 0}));
  Vector3 lid = first->transform()->Find("Lid")->position();
  EXPECT_NEAR(lid.x, 2, 1e-5);
  EXPECT_NEAR(lid.y, 4, 1e-5);
  EXPECT_EQ(first->GetComponent<FieldHolder>()->anchor.Get(), first->transform()->Find("Lid"));
  EXPECT_EQ(second->GetComponent<FieldHolder>()->anchor.Get(), second->transform()->Find("Lid"))
      << "each copy refers to its own child";
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Pickup"), (std::vector<GameObject*>{first, second}));
}

TEST_F(SceneFileTest, InstantiatingAMissingTemplateThrowsAndCreatesNothing) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  size_t before = engine->Objects().size();
  EXPECT_THROW(Instantiate(TemplateRef{"missing_one"}, {}, Quaternion::identity()), SceneError);
  EXPECT_EQ(engine->Objects().size(), before);
}

struct BadScene {
  const char* scene;
  std::vector<std::string> fragments;  // file, object, field and what is wrong
};

class BadSceneTest : public CoreTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, FailsNamingFileObjectAndFieldAndKeepsTheCurrentScene) {
  const BadScene& c = GetParam();
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  std::vector<GameObject*> before = engine->Objects();
  log.Clear();

  EXPECT_FALSE(engine->LoadSceneNow(c.scene));
  ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
  std::string line = log.Lines().back();
  for (auto& fragment : c.fragments) EXPECT_NE(line.find(fragment), std::string::npos) << line << "\nlacks: " << fragment;
  EXPECT_EQ(engine->ActiveSceneName(), "beta");
  EXPECT_EQ(engine->Objects(), before);
  EXPECT_TRUE(Journal::Only("OnDestroy").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSceneTest,
    ::testing::Values(
        BadScene{"bad_json", {"scenes/bad_json.json", "malformed JSON"}},
        BadScene{"bad_key", {"scenes/bad_key.json", "object 'A'", "unknown key 'colour'"}},
        BadScene{"bad_type", {"scenes/bad_type.json", "object 'A/B'", "field 'type'", "NoSuchThing"}},
        BadScene{"bad_field", {"scenes/bad_field.json", "object 'A'", "field 'cuont'"}},
        BadScene{"bad_value", {"scenes/bad_value.json", "object 'A'", "field 'count'", "expected a number"}},
        BadScene{"bad_whole", {"scenes/bad_whole.json", "object 'A'", "field 'count'", "whole number"}},
        BadScene{"bad_vector", {"scenes/bad_vector.json", "object 'A'", "field 'offset'"}},
        BadScene{"bad_position", {"scenes/bad_position.json", "object 'A'", "field 'position'"}},
        BadScene{"bad_ref", {"scenes/bad_ref.json", "object 'B'", "field 'target'", "A/Nobody"}},
        BadScene{"bad_ref_type", {"scenes/bad_ref_type.json", "object 'B'", "field 'probe'", "no component"}},
        BadScene{"bad_tag", {"scenes/bad_tag.json", "object 'A'", "tag 'Boss'"}},
        BadScene{"bad_layer", {"scenes/bad_layer.json", "object 'A'", "layer 'Water'"}},
        BadScene{"bad_mask", {"scenes/bad_mask.json", "object 'A'", "field 'mask'", "layer 'Water'"}},
        BadScene{"bad_recursion", {"templates/loop.json", "object 'Loop'", "nest too deep"}},
        BadScene{"bad_template", {"scenes/bad_template.json", "object 'A'", "missing_one"}}),
    [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace engine::test

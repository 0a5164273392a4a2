// Scene and template files: what they set, how they refer to objects, and how they fail.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "tests/core/core_fixture.h"
#include "tests/platform/temp_dir.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;
using testing_support::TempDir;
using testing_support::WriteFile;

// Loads scenes by name into a live engine and checks the object tree, the component fields and the
// lifecycle calls that result. Objects are looked up again through GameObject::Find or
// Engine::Objects after a load, and Awake, OnEnable and OnDestroy are read from the shared
// Journal, which a test clears when it wants later calls alone. Tests that write their own files
// put an extra asset root in front of the usual ones and build a new engine on it before loading
// anything. The failing scenes are a table run through one test, which also checks that the scene
// already loaded survives.
class SceneFileTest : public CoreTest {};

// Keeps the order of Objects() and repeats duplicate names, so two roots called Enemy give two
// entries and a lost or reordered root shows up.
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
  // This is the world position: the child sits 0.5 below the player's (1, 2, 0), so the parent's
  // transform must already be applied.
  EXPECT_EQ(ground->transform()->position(), (Vector3{1, 1.5f, 0}));

  auto* h = GameObject::Find("Holder")->GetComponent<FieldHolder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->text, "سلام");
  EXPECT_EQ(h->offset, (Vector3{1, 2, 3}));
  // Color is compared exactly, so the loaded alpha has to be the same float as 128 / 255.0f, about
  // 0.502.
  EXPECT_EQ(h->tint, (Color{1, 0, 0, 128 / 255.0f}));
  // Bits 1 and 2 are set, giving the value 6; a mask holds one bit per layer, not a layer number.
  EXPECT_EQ(h->mask.value, (1u << 1) | (1u << 2));
  EXPECT_EQ(h->spawn.name, "crate");
  // References are compared by address: each must resolve to the live object, transform or
  // component of this scene, not to a copy with equal contents.
  EXPECT_EQ(h->target.Get(), player);
  EXPECT_EQ(h->anchor.Get(), ground->transform());
  EXPECT_EQ(h->probe.Get(), ground->GetComponent<Probe>());
  ASSERT_EQ(h->targets.size(), 3u);
  EXPECT_EQ(h->targets[0].Get(), player);
  // An empty entry keeps its slot. Were it dropped, the list would have two entries and the
  // holder's reference to itself would move to index 1.
  EXPECT_FALSE(h->targets[1]);
  EXPECT_EQ(h->targets[2].Get(), h->gameObject());
}

TEST_F(SceneFileTest, ObjectsAwakeInFileOrderAndDisabledComponentsStayDisabled) {
  ASSERT_TRUE(engine->LoadSceneNow("alpha"));
  // Each object gets Awake and then OnEnable before the next object starts. Quiet still awakes,
  // but its disabled component gets no OnEnable.
  EXPECT_EQ(Journal::Lines(),
            (Lines{"player.Awake", "player.OnEnable", "ground.Awake", "ground.OnEnable", "quiet.Awake"}));
  EXPECT_FALSE(GameObject::Find("Quiet")->GetComponent<Probe>()->enabled());
}

TEST_F(SceneFileTest, TemplatesWithOverridesAndIncludes) {
  ASSERT_TRUE(engine->LoadSceneNow("with_templates"));
  // Root order is checked here too: Shared1 and Shared2 must come before Local and Crate.
  EXPECT_EQ(RootNames(*engine), (Lines{"Shared1", "Shared2", "Local", "Crate"}));

  GameObject* crate = GameObject::Find("Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->tag(), "Pickup");
  EXPECT_EQ(crate->transform()->position(), (Vector3{5, 0, 0}));
  auto* h = crate->GetComponent<FieldHolder>();
  EXPECT_EQ(h->count, 9) << "overridden by the scene";
  EXPECT_FLOAT_EQ(h->speed, 2.5f) << "kept from the template";
  // The reference has to lead to the Lid under this crate, the one built for the scene, after the
  // overrides have been applied.
  EXPECT_EQ(h->anchor.Get(), crate->transform()->Find("Lid"));
  EXPECT_EQ(crate->GetComponents<Probe>().size(), 1u) << "a component of a type the template has is merged";
  EXPECT_EQ(crate->GetComponent<Probe>()->label, "crate-extra");
}

// The object is called Big in the scene, so a reference made inside the template must still reach
// the Lid below it under the new name.
TEST_F(SceneFileTest, ATemplateRenamedAndNestedKeepsItsOwnReferences) {
  ASSERT_TRUE(engine->LoadSceneNow("renamed_template"));
  GameObject* big = GameObject::Find("Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetComponent<FieldHolder>()->anchor.Get(), big->transform()->Find("Lid"));
}

TEST_F(SceneFileTest, InstantiateCopiesATemplateAtAPositionAwake) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  // Drops what loading beta may have journalled, so the comparison below sees the two Instantiate
  // calls alone.
  Journal::Lines().clear();
  GameObject* first = Instantiate(TemplateRef{"crate"}, {3, 4, 0}, Quaternion::Euler(0, 0, 90));
  GameObject* second = Instantiate(TemplateRef{"crate"}, {-3, 0, 0}, Quaternion::identity());
  // Nothing is stepped or drained in between: both callbacks have run by the time Instantiate
  // returns, and the first copy is finished before the second begins.
  EXPECT_EQ(Journal::Lines(), (Lines{"crate.Awake", "crate.OnEnable", "crate.Awake", "crate.OnEnable"}));

  EXPECT_EQ(first->transform()->position(), (Vector3{3, 4, 0}));
  // Shows that the rotation reaches the children. The lid ends up one unit to the left of the
  // crate at (3, 4, 0), because a 90 degree turn about Z carries the crate's up axis onto -X: 3 -
  // 1 = 2, with y still 4.
  Vector3 lid = first->transform()->Find("Lid")->position();
  EXPECT_NEAR(lid.x, 2, 1e-5);
  EXPECT_NEAR(lid.y, 4, 1e-5);
  EXPECT_EQ(first->GetComponent<FieldHolder>()->anchor.Get(), first->transform()->Find("Lid"));
  EXPECT_EQ(second->GetComponent<FieldHolder>()->anchor.Get(), second->transform()->Find("Lid"))
      << "each copy refers to its own child";
  // The tag comes from the template, and the search returns the copies in the order they were
  // created.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Pickup"), (std::vector<GameObject*>{first, second}));
}

TEST_F(SceneFileTest, InstantiatingAMissingTemplateThrowsAndCreatesNothing) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  // An unchanged count after the throw shows that no half-built object stays behind in the scene.
  size_t before = engine->Objects().size();
  EXPECT_THROW(Instantiate(TemplateRef{"missing_one"}, {}, Quaternion::identity()), SceneError);
  EXPECT_EQ(engine->Objects().size(), before);
}

// A temporary asset root searched before the test assets, whose files a test rewrites mid-run.
class SceneCacheTest : public CoreTest {
 protected:
  SceneCacheTest() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("trapstage-scene-cache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    EngineOptions options = Options();
    // Roots are searched in order, so room and thing are found here first, while other names still
    // fall through to the test assets.
    options.assetRoots.insert(options.assetRoots.begin(), root.string());
    // Destroys the fixture's engine first. A plain assignment would construct the new engine while
    // the old one was still alive.
    engine.reset();
    engine = std::make_unique<Engine>(options);
  }
  ~SceneCacheTest() override { std::filesystem::remove_all(root); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and the
  // next load sees the whole text. An existing file is replaced. Only the scenes and templates
  // folders exist under the root.
  void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }

  std::filesystem::path root;
};

// Both files are rewritten after their first use, yet the reload still gives First and the next
// copy ThingOne. A scene and a template are thus read once per engine, and later edits on disk
// have no effect on it.
TEST_F(SceneCacheTest, AReloadAndEachCopyBuildFromWhatWasReadFirst) {
  Write("scenes/room.json", R"({"objects": [{"name": "First"}]})");
  Write("templates/thing.json", R"({"name": "ThingOne"})");
  ASSERT_TRUE(engine->LoadSceneNow("room"));
  EXPECT_EQ(Instantiate(TemplateRef{"thing"}, {}, Quaternion::identity())->name(), "ThingOne");

  Write("scenes/room.json", R"({"objects": [{"name": "Second"}]})");
  Write("templates/thing.json", R"({"name": "ThingTwo"})");
  ASSERT_TRUE(engine->LoadSceneNow("room"));
  EXPECT_EQ(RootNames(*engine), (Lines{"First"}));
  EXPECT_EQ(Instantiate(TemplateRef{"thing"}, {}, Quaternion::identity())->name(), "ThingOne");
}

// The counterpart to the test above: a failed load must leave nothing in the cache, or the second
// LoadSceneNow would fail again on the old text.
TEST_F(SceneCacheTest, ABadFileIsNotKeptSoItsFixIsRead) {
  Write("scenes/room.json", R"({"objects": [{"name": "A", "colour": 1}]})");
  EXPECT_FALSE(engine->LoadSceneNow("room"));
  Write("scenes/room.json", R"({"objects": [{"name": "Fixed"}]})");
  ASSERT_TRUE(engine->LoadSceneNow("room"));
  EXPECT_EQ(RootNames(*engine), (Lines{"Fixed"}));
}

// Files written at run time into an extra asset root: name -> text.
using Files = std::vector<std::pair<std::string, std::string>>;

// One scene that must fail to load. The scene name is also used as the test case name, so it must
// be unique and made of letters, digits and underscores.
struct BadScene {
  const char* scene;
  std::vector<std::string> fragments;  // file, object, field and what is wrong
  Files (*generate)() = nullptr;       // files too big or too many to keep in the repository
};

Files DeepJson() {
  // The text is valid JSON with 100000 nested arrays, so depth is the one thing wrong with its
  // syntax. A reader that recursed once per bracket could run out of stack before reporting
  // anything.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  return {{"scenes/deep_json.json",
           R"({"objects": [{"name": "A", "components": [{"type": "FieldHolder", "text": )" + deep + "}]}]}"}};
}

// Fifteen templates, each five levels deep, each ending in the next: within the template
// depth, but 75 objects deep in all.
Files DeepHierarchy() {
  Files files{{"scenes/deep_hierarchy.json", R"({"objects": [{"name": "Top", "template": "chain1"}]})"}};
  for (int t = 1; t <= 15; ++t) {
    // The innermost object names the next template, except in chain15, where a plain object ends
    // the chain and keeps it free of cycles.
    std::string last = t < 15 ? "{\"name\": \"L\", \"template\": \"chain" + std::to_string(t + 1) + "\"}"
                                : std::string("{\"name\": \"L\"}");
    std::string body = last;
    // Wraps from the inside out: after five turns, five nested objects surround the last one. That
    // one becomes the root of the next template, so each file adds five levels.
    for (int level = 0; level < 5; ++level) body = R"({"name": "N", "children": [)" + body + "]}";
    files.push_back({"templates/chain" + std::to_string(t) + ".json", body});
  }
  return files;
}

// Ten templates, each holding ten copies of the next: ten billion objects.
Files Explosion() {
  Files files{{"scenes/explosion.json", R"({"objects": [{"name": "Top", "template": "copies1"}]})"}};
  for (int t = 1; t <= 10; ++t) {
    std::string children;
    // With t at 10 the loop does not run, so copies10 has no children. The tree is only about ten
    // levels deep, which leaves the number of objects, not the depth, as the limit it hits.
    for (int i = 0; i < 10 && t < 10; ++i)
      children += std::string(i ? ", " : "") + "{\"name\": \"C\", \"template\": \"copies" + std::to_string(t + 1) + "\"}";
    files.push_back({"templates/copies" + std::to_string(t) + ".json", R"({"name": "G", "children": [)" + children + "]}"});
  }
  return files;
}

// GoogleTest builds a new fixture for each parameter, so every case has its own empty folder,
// which is used only when the case generates files.
class BadSceneTest : public CoreTest, public ::testing::WithParamInterface<BadScene> {
 protected:
  TempDir generated;
};

TEST_P(BadSceneTest, FailsNamingFileObjectAndFieldAndKeepsTheCurrentScene) {
  const BadScene& c = GetParam();
  if (c.generate) {
    for (auto& [name, text] : c.generate()) {
      // The names carry a scenes/ or templates/ prefix, so that folder has to exist before the
      // file is written.
      std::filesystem::create_directories((generated.path / name).parent_path());
      WriteFile(generated.path / name, text);
    }
    EngineOptions options = Options();
    options.assetRoots.insert(options.assetRoots.begin(), generated.path.string());
    engine.reset();
    engine = std::make_unique<Engine>(options);
  }
  // A scene must be current for the test to show that a failure keeps it. The log is cleared only
  // after this load, so the single error counted below belongs to the bad scene.
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  std::vector<GameObject*> before = engine->Objects();
  log.Clear();

  EXPECT_FALSE(engine->LoadSceneNow(c.scene));
  // This is an ASSERT because back() on an empty list is undefined. The error must also be the
  // last line logged, since that is the line searched.
  ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
  std::string line = log.Lines().back();
  for (auto& fragment : c.fragments) EXPECT_NE(line.find(fragment), std::string::npos) << line << "\nlacks: " << fragment;
  EXPECT_EQ(engine->ActiveSceneName(), "beta");
  // The same pointers in the same order show that the old objects were left alone, not destroyed
  // and rebuilt.
  EXPECT_EQ(engine->Objects(), before);
  EXPECT_TRUE(Journal::Only("OnDestroy").empty());
}

// Fragments name the file at fault, which may be a template instead of the scene, as in
// bad_recursion. In bad_size, 1e+20 fits in a float, so the loader's own range refuses it, while
// 1e309 in bad_overflow is too large even for a double. The two generated template cases leave out
// the file's number, so it does not matter which template reaches the limit.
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
        BadScene{"bad_template", {"scenes/bad_template.json", "object 'A'", "missing_one"}},
        BadScene{"bad_size", {"scenes/bad_size.json", "object 'A'", "field 'speed'", "out of range: 1e+20"}},
        BadScene{"bad_far", {"scenes/bad_far.json", "object 'A'", "field 'position'", "out of range"}},
        BadScene{"bad_scale", {"scenes/bad_scale.json", "object 'B'", "field 'scale'", "out of range"}},
        BadScene{"bad_wide_layer", {"scenes/bad_wide_layer.json", "object 'A'", "'layer' must be a layer name or 0..31"}},
        BadScene{"bad_wide_count", {"scenes/bad_wide_count.json", "object 'A'", "field 'count'", "out of range"}},
        BadScene{"bad_wide_mask", {"scenes/bad_wide_mask.json", "object 'A'", "field 'mask'", "out of range"}},
        BadScene{"bad_overflow", {"scenes/bad_overflow.json", "line 3", "number out of range: 1e309"}},
        BadScene{"bad_template_ref",
                 {"templates/broken_ref.json", "object 'Here/Inner'", "field 'target'", "Box/Nobody"}},
        BadScene{"bad_override_ref", {"scenes/bad_override_ref.json", "object 'C'", "field 'target'", "C/Nope"}},
        BadScene{"bad_include", {"scenes/bad_include.json", "include 'missing_group'", "not found"}},
        BadScene{"deep_json", {"scenes/deep_json.json", "nested deeper than 64 levels"}, DeepJson},
        BadScene{"deep_hierarchy", {"templates/chain", "objects nest deeper than 64 levels"}, DeepHierarchy},
        BadScene{"explosion", {"templates/copies", "expands to more than 20000 objects"}, Explosion}),
    [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace engine::test

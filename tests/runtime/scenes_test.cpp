// Scene loads and unloads: deferred to the end of the frame, single or additive, and the
// objects kept across loads.

#include <gtest/gtest.h>

#include <map>

#include "platform/engine.h"
#include "platform/routines.h"
#include "platform/scenes.h"
#include "runtime/testing.h"
#include "tests/runtime/probe.h"

namespace fps {
namespace {

using testing::events_of;
using testing::Journal;
using testing::Probe;
using Events = std::vector<std::string>;

// Runs scene loads and unloads against a bare runtime whose frames the tests step by hand. A scene
// is a builder registered with add_scene; load_scene and unload_scene only queue a request, and
// the end of the next step carries it out, so the tests request, step and then assert. Later
// fixtures look at the two delicate moments of that path: the builder, whose objects wake together
// after it returns, and the teardown, where on_destroyed callbacks make new objects. Refs double
// as probes, since they test false once their object is destroyed.
class ScenesTest : public ::testing::Test {
 protected:
  // The order of registration gives the build indices: menu is 0, gameplay 1 and the third scene
  // 2. The load is carried out at the end of this one step, so in each test menu_object is awake
  // but has not started yet.
  void SetUp() override {
    rt->add_scene("menu", [this] { build("menu_object"); });
    rt->add_scene("gameplay", [this] { build("gameplay_object"); });
    rt->add_scene("FullScrenInstertitial", [this] { build("card"); });
    load_scene(0);
    rt.step();
  }
  // Counting builder runs tells a rebuilt object from one that merely survived. SetUp already
  // accounts for one run of "menu_object".
  void build(const std::string& name) {
    ++builds[name];
    create_object(name)->add_component<Probe>(journal, name);
  }
  // Looks at roots alone, so children are not counted. Duplicates need a count because find_object
  // would succeed with one or with several.
  int count_named(const std::string& name) {
    int n = 0;
    for (auto& root : rt->world().roots()) n += root->name == name ? 1 : 0;
    return n;
  }

  BareTestRuntime rt;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::map<std::string, int> builds;
};

TEST_F(ScenesTest, LoadByNameHappensAtTheEndOfTheFrameAndTheFrameStillRuns) {
  auto menu_probe = find_object("menu_object")->get_component<Probe>();
  bool ran_after_request = false;
  // The callback runs inside the step below. Setting the flag after load_scene proves that the
  // request returns normally and the rest of the frame's code still runs in the old scene.
  menu_probe->when_frame = [&] {
    load_scene("gameplay");
    ran_after_request = true;
    EXPECT_EQ(active_scene_name(), "menu");  // nothing has happened yet
  };
  rt.step();
  EXPECT_TRUE(ran_after_request);
  EXPECT_EQ(active_scene_name(), "gameplay");
  EXPECT_EQ(active_scene_build_index(), 1);
  EXPECT_FALSE(find_object("menu_object"));
  // Being the last entry also shows that no callback reached the old object after its destruction.
  EXPECT_EQ(events_of(*journal, "menu_object").back(), "destroyed");
  // The new scene's objects are awake; they start in the next frame.
  EXPECT_EQ(events_of(*journal, "gameplay_object"), (Events{"created", "enabled"}));
  rt.step();
  // Index 2 follows "created" and "enabled", which were logged when the load was carried out one
  // step earlier.
  EXPECT_EQ(events_of(*journal, "gameplay_object")[2], "started");
}

// The menu builder runs twice, in SetUp and in the second load here, yet one menu_object remains
// because the first went with the load of gameplay. The kept object has to come through both loads
// without being copied.
TEST_F(ScenesTest, ObjectKeptAcrossLoadsSurvivesASingleLoadAndAppearsOnce) {
  auto kept = create_object("config");
  dont_destroy_on_load(kept);
  load_scene(1);
  rt.step();
  load_scene(0);
  rt.step();
  EXPECT_TRUE(kept);
  EXPECT_EQ(count_named("config"), 1);
  EXPECT_EQ(count_named("menu_object"), 1);
  EXPECT_EQ(builds["menu_object"], 2);
}

// Keeping works on whole trees: a child cannot outlive its parent, so asking for the child has to
// keep the root as well.
TEST_F(ScenesTest, KeepingAChildKeepsItsRoot) {
  auto root = create_object("ads");
  auto child = create_object("adapter", root);
  dont_destroy_on_load(child);
  load_scene(1);
  rt.step();
  EXPECT_TRUE(root);
  EXPECT_TRUE(child);
}

// An additive load neither tears down the menu nor changes which scene is active. The unload then
// has to pick out the objects of the named scene and leave the others.
TEST_F(ScenesTest, AdditiveLoadKeepsTheActiveSceneAndUnloadByNameRemovesOnlyThatScene) {
  load_scene("FullScrenInstertitial", LoadSceneMode::Additive);
  rt.step();
  EXPECT_TRUE(is_scene_loaded("FullScrenInstertitial"));
  EXPECT_EQ(active_scene_name(), "menu");
  EXPECT_TRUE(find_object("menu_object"));
  EXPECT_TRUE(find_object("card"));

  unload_scene("FullScrenInstertitial");
  EXPECT_TRUE(find_object("card"));  // deferred
  rt.step();
  EXPECT_FALSE(find_object("card"));
  EXPECT_TRUE(find_object("menu_object"));
  EXPECT_FALSE(is_scene_loaded("FullScrenInstertitial"));
}

// An object made outside a builder still has an owner, the active scene, so a single load takes it
// away unless it was marked as kept.
TEST_F(ScenesTest, ObjectsMadeAtRunTimeBelongToTheActiveScene) {
  auto made = create_object("spawned");
  load_scene(1);
  rt.step();
  EXPECT_FALSE(made);
}

TEST_F(ScenesTest, ReloadingTheActiveSceneBuildsItAfresh) {
  // Loading the scene that is already active is not skipped. Two builder runs with one object left
  // mean that the old copy was torn down.
  load_scene(active_scene_build_index());
  rt.step();
  EXPECT_EQ(builds["menu_object"], 2);
  EXPECT_EQ(count_named("menu_object"), 1);
}

TEST_F(ScenesTest, UnknownScenesAreLoggedAndIgnored) {
  load_scene("nowhere");
  load_scene(9);
  // This scene is registered, so the refusal is about it not being loaded, and its message differs
  // from the build list ones above.
  unload_scene("gameplay");  // not loaded
  rt.step();
  EXPECT_EQ(active_scene_name(), "menu");
  EXPECT_TRUE(rt.log().contains("Scene 'nowhere' is not in the build list"));
  EXPECT_TRUE(rt.log().contains("Scene with build index 9 is not in the build list"));
  EXPECT_TRUE(rt.log().contains("Scene 'gameplay' is not loaded"));
}

// The order is visible in the result: had the additive load run first, the single load after it
// would have removed the card.
TEST_F(ScenesTest, LoadsRequestedInOneFrameRunInOrder) {
  load_scene(1);
  load_scene(2, LoadSceneMode::Additive);
  rt.step();
  EXPECT_EQ(active_scene_name(), "gameplay");
  EXPECT_TRUE(find_object("card"));
  // Counts registered scenes, not loaded ones: three are in the build while two are loaded.
  EXPECT_EQ(scene_count_in_build(), 3);
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

// The single load of scene 0 tears down both loaded scenes, and the Spawner in the second makes an
// object with a routine while that happens. Neither the object nor its routine may leak into the
// newly built scene.
TEST(SceneTeardownTest, ObjectsMadeWhileScenesAreTornDownGoWithThem) {
  BareTestRuntime rt;
  struct Waiter : Component {
    int hits = 0;
    void on_enabled() override { start_routine(run()); }
    Routine run() {
      co_await wait_seconds(0.1f);
      ++hits;
    }
  };
  struct Spawner : Component {
    void on_destroyed() override { create_object("spawned")->add_component<Waiter>(); }
  };
  rt->add_scene("main", [] { create_object("m"); });
  rt->add_scene("extra", [] { create_object("s")->add_component<Spawner>(); });
  load_scene(0);
  rt.step();
  load_scene(1, LoadSceneMode::Additive);
  rt.step();
  load_scene(0);
  // Thirty frames of 1/60 s are about half a second, well past the 0.1 s wait, so a leaked routine
  // would have had time to resume.
  rt.step(30);
  EXPECT_FALSE(find_object("spawned"));
  EXPECT_EQ(rt->scheduler().waiting_routines(), 0u);
}

TEST(SceneTeardownTest, UnloadingManyObjectsTakesOnePass) {
  BareTestRuntime rt;
  rt->add_scene("big", [] {
    for (int i = 0; i < 20000; ++i) create_object("o");
  });
  load_scene(0);
  rt.step();
  load_scene(0);
  rt.step();  // would take seconds if every root were removed one by one
  // One build's worth of roots: the first 20000 are gone, otherwise there would be 40000.
  EXPECT_EQ(rt->world().roots().size(), 20000u);
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

// A scene's objects enter the world together once its builder returns.
class SceneBuilderTest : public ::testing::Test {
 protected:
  // Records what can be found at the moment on_created runs, with "-" for a miss. The builder
  // fills looks_for after add_component, so the list is empty if on_created comes too early.
  struct Finder : Component {
    std::vector<std::string> looks_for;
    std::vector<std::string> found;
    void on_created() override {
      for (const auto& name : looks_for) found.push_back(find_object(name) ? name : "-");
    }
  };
  struct Counter : Component {
    // Points at a counter in the test, which stays readable after the component is gone. It must
    // be set before a routine starts, since both routines dereference it in their first step.
    int* resumed = nullptr;
    // Leaves the counter at 1 when it starts and at 2 one frame later, so the value tells how far
    // the routine got.
    Routine count() {
      ++*resumed;
      co_await next_frame();
      ++*resumed;
    }
    // Never finishes by itself, so it ends only when something stops it.
    Routine tick() {
      while (true) {
        ++*resumed;
        co_await next_frame();
      }
    }
  };

  BareTestRuntime rt;
};

TEST_F(SceneBuilderTest, EveryOnCreatedOfASceneFindsEveryObjectOfIt) {
  Ref<Finder> first;
  Ref<Finder> last;
  std::vector<std::string> seen_inside;
  rt->add_scene("level", [&] {
    first = create_object("first")->add_component<Finder>();
    // Names "middle" and "last" before they exist. They are found later because on_created waits
    // for the whole builder.
    first->looks_for = {"first", "middle", "last", "child"};
    seen_inside.push_back(find_object("first") ? "first" : "-");
    auto middle = create_object("middle");
    create_object("child", middle);
    // Within the builder, lookups already see what has been made so far, children included,
    // although none of it is awake.
    seen_inside.push_back(find_object("child") ? "child" : "-");
    seen_inside.push_back(find_object("last") ? "last" : "-");  // not made yet
    last = create_object("last")->add_component<Finder>();
    last->looks_for = {"first", "child"};
  });
  load_scene(0);
  rt.step();
  EXPECT_EQ(seen_inside, (std::vector<std::string>{"first", "child", "-"}));
  EXPECT_EQ(first->found, (std::vector<std::string>{"first", "middle", "last", "child"}));
  EXPECT_EQ(last->found, (std::vector<std::string>{"first", "child"}));
}

// Lookup skips inactive objects inside a builder just as it does afterwards, and a child under an
// inactive parent counts as inactive too.
TEST_F(SceneBuilderTest, InactiveObjectsOfABuilderAreNotFound) {
  std::vector<bool> found;
  rt->add_scene("level", [&] {
    auto hidden = create_object("hidden");
    hidden->set_active(false);
    create_object("under", hidden);
    found = {static_cast<bool>(find_object("hidden")), static_cast<bool>(find_object("under"))};
  });
  load_scene(0);
  rt.step();
  EXPECT_EQ(found, (std::vector<bool>{false, false}));
  EXPECT_FALSE(find_object("under"));
}

TEST_F(SceneBuilderTest, ARoutineStartedInABuilderStartsWhenItsObjectGoesLive) {
  int resumed = 0;
  int hidden_resumed = 0;
  Ref<SceneObject> hidden;
  rt->add_scene("level", [&] {
    auto counter = create_object("counter")->add_component<Counter>();
    counter->resumed = &resumed;
    // Outside a builder, starting a routine on an object that is not active is refused and logged.
    // Here the start is held back until the object goes live.
    counter->start_routine(counter->count());
    hidden = create_object("hidden");
    hidden->set_active(false);
    auto other = hidden->add_component<Counter>();
    other->resumed = &hidden_resumed;
    other->start_routine(other->count());
    EXPECT_EQ(resumed, 0);  // nothing runs while the builder runs
  });
  load_scene(0);
  rt.step();
  EXPECT_EQ(resumed, 1);  // ran up to its first wait as the scene went live
  EXPECT_EQ(hidden_resumed, 0);
  EXPECT_FALSE(rt.log().contains("Routine not started: object 'counter' is inactive"));
  rt.step();
  EXPECT_EQ(resumed, 2);
  // Activation starts the held routine at once, with no step in between.
  hidden->set_active(true);
  EXPECT_EQ(hidden_resumed, 1);
}

// The root asks for its own destruction while it is being built. The routine runs once as the
// instance goes live and once in the next frame, at whose end the object goes; the other two
// frames add nothing, so the count stays at 2.
TEST_F(SceneBuilderTest, ARoutineOfAnObjectDestroyedInItsBuilderStopsWithIt) {
  int resumed = 0;
  Template templ{"t", [&](SceneObject& root) {
                   auto counter = root.add_component<Counter>();
                   counter->resumed = &resumed;
                   counter->start_routine(counter->tick());
                   destroy(root.ref());
                 }};
  instantiate(templ);
  EXPECT_EQ(resumed, 1);  // it went live: destroying waits for the end of the frame
  rt.step(3);
  EXPECT_EQ(resumed, 2);
  EXPECT_EQ(rt->scheduler().waiting_routines(), 0u);
}

TEST_F(SceneBuilderTest, AComponentAddedInABuilderToAKeptObjectGetsItsFieldsFirst) {
  struct Field : Component {
    int value = 0;
    // Tells the cases apart: -1 means on_created never ran, 0 that it ran before the builder set
    // the field.
    int seen_at_created = -1;
    void on_created() override { seen_at_created = value; }
  };
  auto kept = create_object("kept");
  dont_destroy_on_load(kept);
  Ref<Field> added;
  rt->add_scene("level", [&] {
    create_object("scene object");
    added = kept->add_component<Field>();
    added->value = 5;
    // The kept object is already live, so switching it off and on would normally wake its
    // components. The new one must stay held back until the builder returns.
    kept->set_active(false);
    kept->set_active(true);  // does not wake it before the builder returns
  });
  load_scene(0);
  rt.step();
  EXPECT_EQ(added->seen_at_created, 5);
  // And in a template's builder as well.
  Template templ{"t", [&](SceneObject&) {
                   added = kept->add_component<Field>();
                   added->value = 7;
                 }};
  // A template is built within this call, so the component is awake on return without a step.
  instantiate(templ);
  EXPECT_EQ(added->seen_at_created, 7);
}

// The kept object's new component takes its place between a and b instead of before or after all
// scene objects. Each one gets created and enabled before the next one's turn.
TEST_F(SceneBuilderTest, WhatABuilderMakesWakesInTheOrderItWasMade) {
  auto journal = std::make_shared<Journal>();
  auto kept = create_object("kept");
  dont_destroy_on_load(kept);
  rt->add_scene("level", [&] {
    create_object("a")->add_component<Probe>(journal, "a");
    kept->add_component<Probe>(journal, "kept");
    create_object("b")->add_component<Probe>(journal, "b");
  });
  load_scene(0);
  rt.step();
  EXPECT_EQ(*journal, (Journal{"a:created", "a:enabled", "kept:created", "kept:enabled", "b:created", "b:enabled"}));
}

// Teardowns end even when callbacks make replacements: what is made in a scene that is
// going goes with it, without callbacks.
class TeardownTest : public ::testing::Test {
 protected:
  // Each destruction makes another Phoenix, so a teardown that ran callbacks on the replacements
  // would never end. The counter is static because the instances it counts are gone when it is
  // read.
  struct Phoenix : Component {
    static inline int created = 0;
    void on_created() override { ++created; }
    void on_destroyed() override { create_object("phoenix")->add_component<Phoenix>(); }
  };
  // Puts its replacement under another object of the scene, which may be torn down before or after
  // this one; hence the check that the sibling can still be found.
  struct ChildPhoenix : Component {
    void on_destroyed() override {
      if (auto sibling = find_object("sibling")) create_object("phoenix", sibling)->add_component<ChildPhoenix>();
    }
  };
  // The static counter outlives each test and would otherwise carry over into the next.
  void SetUp() override { Phoenix::created = 0; }
};

TEST_F(TeardownTest, ASingleLoadEndsWhenOnDestroyedMakesAReplacement) {
  BareTestRuntime rt;
  rt->add_scene("a", [] {
    create_object("phoenix")->add_component<Phoenix>();
    create_object("sibling");
    create_object("p2")->add_component<ChildPhoenix>();
  });
  rt->add_scene("b", [] { create_object("b"); });
  load_scene(0);
  rt.step();
  load_scene(1);
  rt.step();
  // Only the original counts; the replacement made during the teardown never got on_created.
  EXPECT_EQ(Phoenix::created, 1);
  EXPECT_FALSE(find_object("phoenix"));
  EXPECT_TRUE(find_object("b"));
  EXPECT_EQ(rt->world().roots().size(), 1u);
}

// Unloads the active scene with no load to follow, so the teardown has to come to an end by
// itself.
TEST_F(TeardownTest, UnloadingTheActiveSceneEnds) {
  BareTestRuntime rt;
  rt->add_scene("a", [] { create_object("phoenix")->add_component<Phoenix>(); });
  load_scene(0);
  rt.step();
  unload_scene("a");
  rt.step();
  EXPECT_FALSE(find_object("phoenix"));
  EXPECT_EQ(Phoenix::created, 1);
}

// Leaving the inner block destroys the runtime, which is the shutdown under test. Two creations
// are expected, one for the kept object and one for the other, and none for their replacements.
TEST_F(TeardownTest, ShutdownEndsAndObjectsKeptAcrossLoadsGoToo) {
  {
    BareTestRuntime rt;
    auto kept = create_object("kept");
    kept->add_component<Phoenix>();
    dont_destroy_on_load(kept);
    create_object("phoenix")->add_component<Phoenix>();
  }
  EXPECT_EQ(Phoenix::created, 2);
}

// A new object under an existing parent belongs to the parent's scene. The wreath is made while
// scene a goes down, but it hangs under the kept object and so stays.
TEST_F(TeardownTest, AReplacementMadeInAnotherSceneLivesOn) {
  BareTestRuntime rt;
  struct Mourner : Component {
    void on_destroyed() override { create_object("wreath", find_object("kept")); }
  };
  auto kept = create_object("kept");
  dont_destroy_on_load(kept);
  rt->add_scene("a", [] { create_object("m")->add_component<Mourner>(); });
  rt->add_scene("b", [] {});
  load_scene(0);
  rt.step();
  load_scene(1);
  rt.step();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->find_child("wreath"));
}

// Keeping an object is no way out of a teardown: the request is refused with a log line and the
// object goes with its scene.
TEST_F(TeardownTest, AnObjectMadeInATeardownCannotBeKept) {
  BareTestRuntime rt;
  struct Saver : Component {
    void on_destroyed() override { dont_destroy_on_load(create_object("rescued")); }
  };
  rt->add_scene("a", [] { create_object("s")->add_component<Saver>(); });
  load_scene(0);
  rt.step();
  load_scene(0);
  rt.step();
  EXPECT_FALSE(find_object("rescued"));
  EXPECT_TRUE(rt.log().contains("Object 'rescued' cannot be kept across loads: it is being destroyed"));
}

TEST(SceneLogTest, LoadsUnloadsAreLoggedWhenCarriedOut) {
  BareTestRuntime rt;
  rt->add_scene("MainMenuuu", [] {});
  rt->add_scene("FullScrenInstertitial", [] {});
  load_scene("MainMenuuu");
  load_scene(1, LoadSceneMode::Additive);
  // Requests write nothing; the lines appear when the step carries them out. They give both name
  // and index, whichever of the two the caller used.
  EXPECT_TRUE(rt.log().lines().empty());
  rt.step();
  unload_scene("FullScrenInstertitial");
  unload_scene("nowhere");
  rt.step();
  EXPECT_EQ(rt.log().lines(),
            (std::vector<std::string>{"scene: load \"MainMenuuu\" 0 single",
                                      "scene: load \"FullScrenInstertitial\" 1 additive",
                                      "scene: unload \"FullScrenInstertitial\"", "Scene 'nowhere' is not loaded"}));
}

}  // namespace
}  // namespace fps

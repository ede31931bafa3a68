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

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt->add_scene("menu", [this] { build("menu_object"); });
    rt->add_scene("gameplay", [this] { build("gameplay_object"); });
    rt->add_scene("FullScrenInstertitial", [this] { build("card"); });
    load_scene(0);
    rt.step();
  }
  void build(const std::string& name) {
    ++builds[name];
    create_object(name)->add_component<Probe>(journal, name);
  }
  int count_named(const std::string& name) {
    int n = 0;
    for (auto& root : rt->world().roots()) n += root->name == name ? 1 : 0;
    return n;
  }

  TestRuntime rt;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::map<std::string, int> builds;
};

TEST_F(ScenesTest, LoadByNameHappensAtTheEndOfTheFrameAndTheFrameStillRuns) {
  auto menu_probe = find_object("menu_object")->get_component<Probe>();
  bool ran_after_request = false;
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
  EXPECT_EQ(events_of(*journal, "menu_object").back(), "destroyed");
  // The new scene's objects are awake; they start in the next frame.
  EXPECT_EQ(events_of(*journal, "gameplay_object"), (Events{"created", "enabled"}));
  rt.step();
  EXPECT_EQ(events_of(*journal, "gameplay_object")[2], "started");
}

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

TEST_F(ScenesTest, KeepingAChildKeepsItsRoot) {
  auto root = create_object("ads");
  auto child = create_object("adapter", root);
  dont_destroy_on_load(child);
  load_scene(1);
  rt.step();
  EXPECT_TRUE(root);
  EXPECT_TRUE(child);
}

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

TEST_F(ScenesTest, ObjectsMadeAtRunTimeBelongToTheActiveScene) {
  auto made = create_object("spawned");
  load_scene(1);
  rt.step();
  EXPECT_FALSE(made);
}

TEST_F(ScenesTest, ReloadingTheActiveSceneBuildsItAfresh) {
  load_scene(active_scene_build_index());
  rt.step();
  EXPECT_EQ(builds["menu_object"], 2);
  EXPECT_EQ(count_named("menu_object"), 1);
}

TEST_F(ScenesTest, UnknownScenesAreLoggedAndIgnored) {
  load_scene("nowhere");
  load_scene(9);
  unload_scene("gameplay");  // not loaded
  rt.step();
  EXPECT_EQ(active_scene_name(), "menu");
  EXPECT_TRUE(rt.log().contains("Scene 'nowhere' is not in the build list"));
  EXPECT_TRUE(rt.log().contains("Scene with build index 9 is not in the build list"));
  EXPECT_TRUE(rt.log().contains("Scene 'gameplay' is not loaded"));
}

TEST_F(ScenesTest, LoadsRequestedInOneFrameRunInOrder) {
  load_scene(1);
  load_scene(2, LoadSceneMode::Additive);
  rt.step();
  EXPECT_EQ(active_scene_name(), "gameplay");
  EXPECT_TRUE(find_object("card"));
  EXPECT_EQ(scene_count_in_build(), 3);
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

TEST(SceneTeardownTest, ObjectsMadeWhileScenesAreTornDownGoWithThem) {
  TestRuntime rt;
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
  rt.step(30);
  EXPECT_FALSE(find_object("spawned"));
  EXPECT_EQ(rt->scheduler().waiting_routines(), 0u);
}

TEST(SceneTeardownTest, UnloadingManyObjectsTakesOnePass) {
  TestRuntime rt;
  rt->add_scene("big", [] {
    for (int i = 0; i < 20000; ++i) create_object("o");
  });
  load_scene(0);
  rt.step();
  load_scene(0);
  rt.step();  // would take seconds if every root were removed one by one
  EXPECT_EQ(rt->world().roots().size(), 20000u);
}

}  // namespace
}  // namespace fps

// Boot objects of the menu and gameplay scenes: the configuration object made once per
// process, the first banner request on Android, the banner and level-selection moment on
// later visits, and the time scale reset.

#include "game/mainplay_prefab.h"

#include <gtest/gtest.h>

#include "game/gameplay_prefab.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "sim/testing.h"
#include "tests/game/game_fixture.h"

namespace fps {
namespace {

using testing::Calls;
using testing::RecordingAds;

// Stands in for the configuration object: counts how often it is made and keeps itself.
class ConfigurationMarker : public Component {
 public:
  static inline ProcessStatic<int> made{0};

 protected:
  void on_created() override {
    ++made.get();
    dont_destroy_on_load(object().ref());
  }
};

class MainplayprefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configuration.name = "configuration";
    configuration.build = [](SceneObject& root) { root.add_component<ConfigurationMarker>(); };
    rt->add_scene("menu",
                  [this] { create_object("boot")->add_component<Mainplayprefab>()->xml_Readerobj = configuration; });
    rt->add_scene("gameplay", [] { create_object("boot")->add_component<Gameplayprefab>(); });
  }
  // Loads a scene and runs the frame in which its objects start.
  void enter(int build_index) {
    load_scene(build_index);
    rt.step(2);
  }
  int configuration_objects() {
    int n = 0;
    for (auto& root : rt->world().roots()) n += root->name == "configuration" ? 1 : 0;
    return n;
  }

  TestRuntime rt;
  Template configuration;
};

TEST_F(MainplayprefabTest, MenuGameplayMenuMakesOneConfigurationObject) {
  enter(0);
  EXPECT_FALSE(Mainplayprefab::onetime.get());
  enter(1);
  enter(0);
  EXPECT_EQ(ConfigurationMarker::made.get(), 1);
  EXPECT_EQ(configuration_objects(), 1);
}

TEST_F(MainplayprefabTest, AdCallsOnFirstAndLaterStartsByPlatform) {
  struct Case {
    RuntimePlatform platform;
    Calls first_start;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, {"request_smartbanner"}},
      {RuntimePlatform::IPhonePlayer, {}},
      {RuntimePlatform::WindowsPlayer, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    TestRuntime process;  // a process of its own: onetime starts true again
    process.device().set_platform(c.platform);
    process->add_scene("menu", [] { create_object("boot")->add_component<Mainplayprefab>(); });
    process->add_scene("gameplay", [] { create_object("level"); });
    testing::make_ads();
    load_scene(0);
    process.step(2);
    EXPECT_EQ(RecordingAds::calls.get(), c.first_start);
    RecordingAds::calls->clear();
    load_scene(1);
    process.step(2);
    load_scene(0);
    process.step(2);
    EXPECT_EQ(RecordingAds::calls.get(), (Calls{"show_smartbanner", "on_levelselection"}));
  }
}

TEST_F(MainplayprefabTest, WithoutAnAdsObjectEveryCallIsSkipped) {
  enter(0);
  enter(1);
  enter(0);
  EXPECT_TRUE(RecordingAds::calls->empty());
  EXPECT_EQ(ConfigurationMarker::made.get(), 1);
}

TEST_F(MainplayprefabTest, MenuStartRunsTimeAgainWhileGameplayBootLeavesItFrozen) {
  testing::make_ads();
  set_time_scale(0);
  enter(0);
  EXPECT_EQ(time_scale(), 1.0f);
  RecordingAds::calls->clear();
  set_time_scale(0);
  enter(1);
  EXPECT_EQ(time_scale(), 0.0f);
  // The gameplay boot object brings the banner back as soon as it is made.
  EXPECT_EQ(RecordingAds::calls.get(), (Calls{"show_smartbanner"}));
}

TEST_F(MainplayprefabTest, MissingTemplateIsLoggedAndNothingIsMade) {
  rt->add_scene("bare menu", [] { create_object("boot")->add_component<Mainplayprefab>(); });
  load_scene("bare menu");
  rt.step(2);
  EXPECT_EQ(ConfigurationMarker::made.get(), 0);
  EXPECT_TRUE(rt.log().contains("Mainplayprefab: no configuration object template is set"));
}

}  // namespace
}  // namespace fps

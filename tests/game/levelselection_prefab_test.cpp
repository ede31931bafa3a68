// Boot object of the level-selection scene: with an ads object it shows the banner and marks
// the moment; without one it asks the configuration store, once, to make the ads object.

#include "game/levelselection_prefab.h"

#include <gtest/gtest.h>

#include "adconfig/reader_xml_controller.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "sim/testing.h"
#include "tests/game/game_fixture.h"

namespace fps {
namespace {

using testing::Calls;
using testing::RecordingAds;

class LevelselectionprefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt->add_scene("levels", [] { create_object("boot")->add_component<Levelselectionprefab>(); });
    rt->add_scene("other", [] { create_object("other"); });
  }
  // A configuration store that does not run its loader chain; its template makes the
  // recording ads object.
  Ref<ReaderXMLController> make_store() {
    Ref<SceneObject> holder = create_object("configuration");
    Ref<ReaderXMLController> store = holder->add_component<ReaderXMLController>();
    store->set_enabled(false);  // registered when created; never started
    store->AdsCaller.name = "ads";
    store->AdsCaller.build = [this](SceneObject& root) {
      ++ads_made;
      root.add_component<RecordingAds>();
    };
    return store;
  }
  void enter(const std::string& scene) {
    load_scene(scene);
    rt.step(2);
  }

  TestRuntime rt;
  int ads_made = 0;
};

TEST_F(LevelselectionprefabTest, WithAdsObjectShowsBannerThenMarksTheMoment) {
  testing::make_ads();
  set_time_scale(0);
  enter("levels");
  EXPECT_EQ(RecordingAds::calls.get(), (Calls{"show_smartbanner", "on_levelselection"}));
  EXPECT_EQ(time_scale(), 1.0f);
}

TEST_F(LevelselectionprefabTest, EnteringTwiceBeforeTheAdsObjectExistsRequestsItOnce) {
  Ref<ReaderXMLController> store = make_store();
  // The template makes nothing the first time, as if the ads object were still on its way.
  store->AdsCaller.build = [this](SceneObject&) { ++ads_made; };
  enter("levels");
  EXPECT_TRUE(store->is_Available_adscallerobj);
  enter("other");
  enter("levels");
  EXPECT_EQ(ads_made, 1);
  EXPECT_TRUE(RecordingAds::calls->empty());
}

TEST_F(LevelselectionprefabTest, AdsObjectMadeByTheStoreServesTheNextVisit) {
  make_store();
  enter("levels");
  EXPECT_EQ(ads_made, 1);
  EXPECT_TRUE(RecordingAds::calls->empty());
  enter("other");
  enter("levels");
  EXPECT_EQ(ads_made, 1);
  EXPECT_EQ(RecordingAds::calls.get(), (Calls{"show_smartbanner", "on_levelselection"}));
}

TEST_F(LevelselectionprefabTest, FlagAlreadySetOrNoStoreDoesNothing) {
  Ref<ReaderXMLController> store = make_store();
  store->is_Available_adscallerobj = true;
  enter("levels");
  EXPECT_EQ(ads_made, 0);
  destroy(store->object().ref());
  rt.step();
  enter("other");
  enter("levels");  // no store, no ads object: nothing to do, nothing breaks
  EXPECT_EQ(ads_made, 0);
  EXPECT_EQ(time_scale(), 1.0f);
}

}  // namespace
}  // namespace fps

// Title menu: the first play of a process waits 20 s behind the loading indicator, later
// plays move on at once; the store pages; exit with its dialog; the click sound.

#include "game/title_menu.h"

#include <gtest/gtest.h>

#include "adconfig/reader_xml_controller.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "sim/testing.h"
#include "tests/game/game_fixture.h"

namespace fps {
namespace {

using testing::Calls;
using testing::make_object;
using testing::RecordingAds;
using testing::shown;

// Build list: "title" (0), "next" (1).
struct TitleWorld {
  TitleWorld() {
    // Captures this, so a TitleWorld must not be moved. Loading "title" again runs build() again
    // and points menu at the new object.
    rt->add_scene("title", [this] { build(); });
    rt->add_scene("next", [] { create_object("next"); });
    load_scene(0);
    rt.step(2);
  }
  void build() {
    menu = create_object("title menu")->add_component<MainMenusssss>();
    // Put on the menu's own object and assigned to no field, so the menu has to find it there.
    menu->object().add_component<AudioSource>();
    menu->buttonSound = AudioClip{"click", 0.2f};
    // The dialog and the loading indicator start hidden and the four buttons shown, which is the
    // state ButtonNo has to bring back.
    menu->dialogexit = make_object("dialogexit", false);
    menu->btplay = make_object("btplay");
    menu->btmoreapps = make_object("btmoreapps");
    menu->btrateus = make_object("btrateus");
    menu->btexit = make_object("btexit");
    menu->loading = make_object("loading", false);
  }
  // The order is play, more apps, rate us, exit, so a failed comparison shows by position which
  // button is wrong.
  std::vector<bool> title_buttons() {
    return {shown(menu->btplay), shown(menu->btmoreapps), shown(menu->btrateus), shown(menu->btexit)};
  }

  // Each TitleWorld has its own runtime and so counts as a new process, in which the next play is
  // again the first.
  TestRuntime rt;
  Ref<MainMenusssss> menu;
};

const std::vector<bool> kAllShown{true, true, true, true};
const std::vector<bool> kAllHidden{false, false, false, false};

// The two blocks use separate worlds because the first play can be spent only once per process. In
// the first, 19.9 s is still too early and 20.1 s is past the wait.
TEST(MainMenusssss, FirstPlayWaitsTwentySecondsAndASecondPressGoesAtOnce) {
  {
    TitleWorld world;
    world.menu->Play();
    EXPECT_TRUE(shown(world.menu->loading));
    world.rt.advance(19.9);
    EXPECT_EQ(active_scene_name(), "title");
    world.rt.advance(0.2);
    EXPECT_EQ(active_scene_name(), "next");
  }
  {
    TitleWorld world;
    world.menu->Play();
    world.rt.advance(3);
    world.menu->Play();  // during the wait: now
    // The press only requests the load; the scene changes in the next frame.
    world.rt.step();
    EXPECT_EQ(active_scene_name(), "next");
  }
}

// The first play is waited out in full before the title is loaded again. The new menu object must
// still know that, so the knowledge cannot live in the menu itself.
TEST(MainMenusssss, BackOnTheTitleLaterPlaysDoNotWait) {
  TitleWorld world;
  world.menu->Play();
  world.rt.advance(20.1);
  load_scene(0);
  world.rt.step(2);
  world.menu->Play();
  EXPECT_FALSE(shown(world.menu->loading));
  world.rt.step();
  EXPECT_EQ(active_scene_name(), "next");
}

// The log is cleared before the first press, so the count at the end covers these four presses
// alone.
TEST(MainMenusssss, ExitThenNoRestoresTheButtonsExitThenYesQuits) {
  TitleWorld world;
  testing::make_ads();
  world.rt.log().clear();
  world.menu->Exit();
  EXPECT_EQ(RecordingAds::calls.get(), (Calls{"on_exit_AD"}));
  EXPECT_TRUE(shown(world.menu->dialogexit));
  EXPECT_EQ(world.title_buttons(), kAllHidden);
  world.menu->ButtonNo();
  EXPECT_FALSE(shown(world.menu->dialogexit));
  EXPECT_EQ(world.title_buttons(), kAllShown);
  // Answering No must not request a quit; only ButtonYes does.
  EXPECT_FALSE(world.rt.device().quit_requested());
  world.menu->Exit();
  world.menu->ButtonYes();
  EXPECT_TRUE(world.rt.device().quit_requested());
  // Exit, No, Exit, Yes: four clicks, overlapping one-shots.
  EXPECT_EQ(world.rt.log().count("audio: play click"), 4);
}

// With no ads object the ad call is skipped, but the dialog must still come up, or the player
// could not leave.
TEST(MainMenusssss, ExitWithoutAdsObjectShowsTheDialog) {
  TitleWorld world;
  world.menu->Exit();
  EXPECT_TRUE(shown(world.menu->dialogexit));
  EXPECT_EQ(world.title_buttons(), kAllHidden);
}

// The search address is built from the store's Account_Name and the details address from the
// device's app identifier.
TEST(MainMenusssss, StoreButtonsGoThroughTheConfigurationStore) {
  TitleWorld world;
  world.menu->MoreApps();  // no store yet: only the click
  EXPECT_TRUE(world.rt.device().opened_urls().empty());
  Ref<ReaderXMLController> store = create_object("configuration")->add_component<ReaderXMLController>();
  store->set_enabled(false);  // registered, loader chain not started
  store->Account_Name = "Studio";
  world.menu->MoreApps();
  world.menu->RateUs();
  EXPECT_EQ(world.rt.device().opened_urls(),
            (std::vector<std::string>{"market://search?q=pub:Studio",
                                      "market://details?id=" + world.rt.device().app_identifier()}));
  // The press made before the store existed clicks too, which makes three clicks for two opened
  // pages.
  EXPECT_EQ(world.rt.log().count("audio: play click"), 3);
}

TEST(MainMenusssss, ShowbuttonRevealsWithoutASound) {
  TitleWorld world;
  // The buttons start shown, so without hiding them first the test would pass even if showbutton
  // did nothing.
  for (const auto& button : {world.menu->btplay, world.menu->btmoreapps, world.menu->btrateus, world.menu->btexit}) {
    button->set_active(false);
  }
  world.menu->showbutton();
  EXPECT_EQ(world.title_buttons(), kAllShown);
  EXPECT_FALSE(world.rt.log().contains("audio: play click"));
}

}  // namespace
}  // namespace fps

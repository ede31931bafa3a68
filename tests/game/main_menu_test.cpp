// Main menu: the first-run clearing, the level buttons unlocked from "MaxPlayed", the menu
// commands, choosing a level, and the mission carousel.

#include "game/main_menu.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "sim/testing.h"
#include "tests/game/game_fixture.h"

namespace fps {
namespace {

using testing::Calls;
using testing::make_object;
using testing::RecordingAds;
using testing::shown;

// The panels every menu test looks at, and whether each starts shown.
const std::map<std::string, bool> kStartPanels = {
    {"MainCanvas", true},    {"levelpanel", false},  {"quitepanel", false},
    {"settingpanel", false}, {"SoundOffBtn", false}, {"SoundOnnBtn", true},
    {"loading", false},      {"modepanel", true},    {"missionss", false},
};

// A process whose build list is the menu (index 0) and the gameplay scene (index 1).
struct MenuWorld {
  // Registration order fixes the build indices that `load_scene(0)` and `load_scene(1)` rely on.
  // No menu exists until open(), which leaves a test room to store settings first.
  explicit MenuWorld(int level_buttons = 18, int missions = 17, bool with_ads = false) {
    rt->add_scene("menu", [this, level_buttons, missions] { build(level_buttons, missions); });
    rt->add_scene("gameplay", [] { create_object("gameplay level"); });
    if (with_ads) testing::make_ads();
  }
  // Runs on every load of the menu scene and points `menu` and `panels` at the new objects, so
  // tests that reload the menu keep using these members.
  void build(int level_buttons, int missions) {
    // The same table creates the panels and serves as the baseline in the command test, so the two
    // cannot drift apart.
    for (const auto& [name, starts_shown] : kStartPanels) panels[name] = make_object(name, starts_shown);
    menu = create_object("menu")->add_component<MainMenuuu>();
    menu->MainCanvas = panels["MainCanvas"];
    menu->levelpanel = panels["levelpanel"];
    menu->quitepanel = panels["quitepanel"];
    menu->settingpanel = panels["settingpanel"];
    menu->SoundOffBtn = panels["SoundOffBtn"];
    menu->SoundOnnBtn = panels["SoundOnnBtn"];
    menu->loading = panels["loading"];
    menu->modepanel = panels["modepanel"];
    menu->missionss = panels["missionss"];
    menu->LevelBtns = testing::make_buttons("level", level_buttons);
    menu->mission.clear();
    // Entry 2 is the one shown, matching the index 2 that a newly opened menu holds. A list of two
    // or fewer entries starts with none shown.
    for (int k = 0; k < missions; ++k) menu->mission.push_back(make_object("mission" + std::to_string(k), k == 2));
  }
  // Loads the menu and runs the frame in which it starts.
  void open() {
    load_scene(0);
    rt.step(2);
  }
  // One flag per level button, in list order, to be compared with the result of first_unlocked().
  std::vector<bool> interactable() {
    std::vector<bool> out;
    for (const auto& button : menu->LevelBtns) out.push_back(button->get_component<Button>()->interactable);
    return out;
  }
  std::map<std::string, bool> panel_states() {
    std::map<std::string, bool> out;
    for (const auto& [name, panel] : panels) out[name] = shown(panel);
    return out;
  }
  // A set rather than a single index, because after a wrap two entries are shown at once.
  std::set<int> shown_missions() {
    std::set<int> out;
    for (int k = 0; k < static_cast<int>(menu->mission.size()); ++k) {
      if (shown(menu->mission[static_cast<std::size_t>(k)])) out.insert(k);
    }
    return out;
  }

  // Comes first so that it outlives the references below it: members are destroyed in reverse
  // order of declaration.
  TestRuntime rt;
  Ref<MainMenuuu> menu;
  std::map<std::string, Ref<SceneObject>> panels;
};

// Builds the expected button flags: the first `unlocked` are true and the rest false. The count is
// capped by the buttons, so 25 unlocked with 18 buttons gives 18 true flags, and no buttons gives
// an empty list.
std::vector<bool> first_unlocked(int unlocked, int buttons) {
  std::vector<bool> out(static_cast<std::size_t>(buttons), false);
  for (int k = 0; k < unlocked && k < buttons; ++k) out[static_cast<std::size_t>(k)] = true;
  return out;
}

// Without the "abcd" key the menu treats the start as the first run: it empties the store, then
// writes "abcd" and "MaxPlayed" as 1. The default of -1 in the reads tells a missing key from a
// stored value.
TEST(MainMenuuuStore, FirstRunClearsEverythingAndUnlocksLevelOne) {
  MenuWorld world;
  SettingsStore& store = settings();
  store.set_int("LevelIndex", 7);
  store.set_int("Total_Cash", 1500);
  store.set_int("CurLevelNo", 4);
  store.set_string("StartAppID", "startapp-204");
  world.open();
  EXPECT_EQ(store.get_int("abcd", -1), 1);
  EXPECT_EQ(store.get_int("MaxPlayed", -1), 1);
  for (const char* gone : {"LevelIndex", "Total_Cash", "CurLevelNo", "LevelNo", "StartAppID"}) {
    EXPECT_FALSE(store.has_key(gone)) << gone;
  }
  EXPECT_EQ(world.interactable(), first_unlocked(1, 18));
}

// The first open() does the clearing and leaves "abcd" behind, so values stored after it must
// survive the second one. Loading the gameplay scene in between makes the menu really be left and
// built again.
TEST(MainMenuuuStore, LaterStartsKeepTheStore) {
  MenuWorld world;
  world.open();
  settings().set_int("Total_Cash", 700);
  settings().set_int("MaxPlayed", 4);
  load_scene(1);
  world.rt.step();
  world.open();
  EXPECT_EQ(settings().get_int("Total_Cash"), 700);
  EXPECT_EQ(settings().get_int("MaxPlayed"), 4);
  EXPECT_EQ(world.interactable(), first_unlocked(4, 18));
}

TEST(MainMenuuuStore, UnlockedButtonsFollowMaxPlayed) {
  struct Case {
    int stored;
    int buttons;
    int stored_after;
    int unlocked;
  };
  const Case cases[] = {
      {0, 18, 1, 1},                                       // absent or zero: level 1 is made playable
      {5, 18, 5, 5},  {18, 18, 18, 18}, {25, 18, 25, 18},  // more than the buttons: all enabled, the surplus ignored
      {-4, 18, 1, 1},                                      // negative (not written by this game): repaired like zero
      {3, 0, 3, 0},                                        // a menu without level buttons
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MenuWorld world(c.buttons);
    // Marks the first run as already done. Without it the clearing would wipe the "MaxPlayed"
    // stored on the next line, and each row would begin from 1.
    settings().set_int("abcd", 1);
    settings().set_int("MaxPlayed", c.stored);
    world.open();
    EXPECT_EQ(settings().get_int("MaxPlayed"), c.stored_after);
    EXPECT_EQ(world.interactable(), first_unlocked(c.unlocked, c.buttons));
  }
}

// Each row runs on a newly opened menu. "NO", "Off" and "Back" therefore end in the starting
// layout, and their rows show that no other panel moves. "Quit" and "Quite" open the same dialog,
// but "Quite" makes no ads call.
TEST(MainMenuuuCommands, EachCommandTextShowsAndHidesItsPanels) {
  struct Case {
    std::string command;
    std::map<std::string, bool> changes;  // panels that differ from the start
    Calls ads;
    bool audio_paused = false;
  };
  const Case cases[] = {
      {"Play", {{"MainCanvas", false}, {"levelpanel", true}}, {}},
      {"Quit", {{"MainCanvas", false}, {"quitepanel", true}}, {"on_exit_AD"}},
      {"Quite", {{"MainCanvas", false}, {"quitepanel", true}}, {}},
      {"NO", {{"quitepanel", false}}, {}},
      {"mode1", {{"missionss", true}, {"modepanel", false}}, {}},
      {"Settings", {{"MainCanvas", false}, {"settingpanel", true}}, {}},
      {"Onn", {{"SoundOnnBtn", false}, {"SoundOffBtn", true}}, {}, true},
      {"Off", {}, {}},
      {"Back", {{"levelpanel", false}, {"MainCanvas", true}}, {}},
      {"play", {}, {}},  // case matters
      {"Quit ", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("command \"" + c.command + "\"");
    MenuWorld world(18, 17, /*with_ads=*/true);
    world.open();
    world.menu->MenuFunction(c.command);
    // A row lists just its own changes on top of the starting layout, so an unlisted panel that
    // moves fails the comparison.
    std::map<std::string, bool> expected = kStartPanels;
    for (const auto& [name, state] : c.changes) expected[name] = state;
    EXPECT_EQ(world.panel_states(), expected);
    EXPECT_EQ(RecordingAds::calls.get(), c.ads);
    EXPECT_EQ(audio_paused(), c.audio_paused);
    // "Quit" merely opens the dialog. Leaving the game takes the separate "Yes" command, which has
    // its own test.
    EXPECT_FALSE(world.rt.device().quit_requested());
    EXPECT_TRUE(world.rt.device().opened_urls().empty());
  }
}

TEST(MainMenuuuCommands, QuitWithoutAdsObjectStillOpensTheDialog) {
  MenuWorld world;
  world.open();
  world.menu->MenuFunction("Quit");
  EXPECT_TRUE(shown(world.panels["quitepanel"]));
  EXPECT_FALSE(shown(world.panels["MainCanvas"]));
}

// The command texts name the buttons, not the result: "Onn" pauses the audio and swaps in
// SoundOffBtn, while "Off" resumes it and swaps back.
TEST(MainMenuuuCommands, SoundToggleOnnThenOffLeavesSoundPlaying) {
  MenuWorld world;
  world.open();
  world.menu->MenuFunction("Onn");
  EXPECT_TRUE(audio_paused());
  world.menu->MenuFunction("Off");
  EXPECT_FALSE(audio_paused());
  EXPECT_TRUE(shown(world.panels["SoundOnnBtn"]));
  EXPECT_FALSE(shown(world.panels["SoundOffBtn"]));
}

// The pause outlives the scene, but a rebuilt scene comes with SoundOnnBtn shown and SoundOffBtn
// hidden. The menu must therefore set both buttons from the current audio state when it starts, or
// they would contradict what is heard.
TEST(MainMenuuuCommands, ARebuiltMenuShowsTheSoundStateInForce) {
  MenuWorld world;
  world.open();
  world.menu->MenuFunction("Onn");
  world.menu->MenuFunction("Back1");
  world.rt.step(2);  // the menu is built again and starts
  EXPECT_TRUE(audio_paused());
  EXPECT_TRUE(shown(world.panels["SoundOffBtn"]));
  EXPECT_FALSE(shown(world.panels["SoundOnnBtn"]));
  world.menu->MenuFunction("Off");
  world.menu->MenuFunction("Back1");
  world.rt.step(2);
  EXPECT_TRUE(shown(world.panels["SoundOnnBtn"]));
  EXPECT_FALSE(shown(world.panels["SoundOffBtn"]));
}

TEST(MainMenuuuCommands, YesQuitsAndStoreLinksOpen) {
  MenuWorld world;
  // The default rating link is made from this identifier. Once `rate_us_link` is set, that text is
  // opened instead, as the third expected address shows.
  world.rt.device().set_app_identifier("com.fps.shooter");
  world.open();
  world.menu->MenuFunction("More us");
  world.menu->MenuFunction("Rate us");
  world.menu->rate_us_link = "market://details?id=com.other.build";
  world.menu->MenuFunction("Rate us");
  EXPECT_EQ(world.rt.device().opened_urls(),
            (std::vector<std::string>{"market://search?q=pub:FPS+Shooter+Studio", "market://details?id=com.fps.shooter",
                                      "market://details?id=com.other.build"}));
  EXPECT_FALSE(world.rt.device().quit_requested());
  world.menu->MenuFunction("Yes");
  EXPECT_TRUE(world.rt.device().quit_requested());
}

TEST(MainMenuuuCommands, Back1ReloadsTheMenuScene) {
  MenuWorld world;
  world.open();
  Ref<MainMenuuu> first = world.menu;
  world.menu->MenuFunction("Back1");
  world.rt.step();
  // The reference turns false once its object is destroyed, even though the variable still exists.
  // Together with the valid `world.menu` this proves a real reload, which the unchanged build
  // index 0 could not.
  EXPECT_FALSE(first);
  EXPECT_EQ(active_scene_build_index(), 0);
  EXPECT_TRUE(world.menu);
}

TEST(MainMenuuuSelectLevel, ShowsLoadingAtOnceAndLoadsGameplayFiveSecondsLater) {
  MenuWorld world(18, 17, /*with_ads=*/true);
  world.open();
  world.menu->MenuFunction("Play");
  world.menu->SelectLevel(3);
  EXPECT_EQ(settings().get_int("LevelIndex"), 3);
  EXPECT_TRUE(shown(world.panels["loading"]));
  EXPECT_FALSE(shown(world.panels["levelpanel"]));
  EXPECT_TRUE(world.rt.log().contains("3"));
  EXPECT_EQ(RecordingAds::calls.get(), (Calls{"on_levelselection"}));  // before the wait
  // The checks at 4.9 s and 5.1 s bracket the five-second wait without depending on the exact
  // frame in which the load happens.
  world.rt.advance(4.9);
  EXPECT_EQ(active_scene_name(), "menu");
  world.rt.advance(0.2);
  EXPECT_EQ(active_scene_name(), "gameplay");
}

// Ten seconds at time scale 0 count for nothing, so the full wait is still due once the scale is
// back at 1. A menu left frozen would never reach the level.
TEST(MainMenuuuSelectLevel, TheWaitIsGameTime) {
  MenuWorld world;
  world.open();
  world.menu->SelectLevel(1);
  set_time_scale(0);
  world.rt.advance(10);
  EXPECT_EQ(active_scene_name(), "menu");
  set_time_scale(1);
  world.rt.advance(5.1);
  EXPECT_EQ(active_scene_name(), "gameplay");
}

// Landing on either end of the list shows that entry and also the one the walk resumes from. With
// 17 entries, a step forward from 15 hides 15, shows 16 and 1, and leaves `i` at 1. A step back
// from 1 shows 0 and 15, the resume point being the size minus 2, so a list of 5 resumes at 3. An
// index outside the list is pulled into range before the step.
TEST(MainMenuuuCarousel, StepsAndWraps) {
  enum class Step { Plus, Minus };
  struct Case {
    std::string what;
    int missions;
    int start_i;
    std::set<int> start_shown;
    Step step;
    int i_after;
    std::set<int> shown_after;
  };
  const Case cases[] = {
      {"next", 17, 2, {2}, Step::Plus, 3, {3}},
      {"previous", 17, 3, {3}, Step::Minus, 2, {2}},
      // Forwards onto the last index: that entry stays shown and the walk goes on at 1.
      {"forward wrap", 17, 15, {15}, Step::Plus, 1, {1, 16}},
      // Backwards onto 0: that entry stays shown and the walk goes on at 15.
      {"backward wrap", 17, 1, {1}, Step::Minus, 15, {0, 15}},
      {"short list forward wrap", 5, 3, {3}, Step::Plus, 1, {1, 4}},
      {"short list backward wrap to its last real entry", 5, 1, {1}, Step::Minus, 3, {0, 3}},
      {"index past the end is brought back first", 17, 40, {}, Step::Plus, 1, {1}},
      {"negative index is brought back first", 17, -3, {}, Step::Minus, 15, {15}},
      {"start index past a two-entry list", 2, 2, {}, Step::Plus, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorld world(18, c.missions);
    world.open();
    // Overrides the visibility set by build(), so that the entry shown agrees with the row's start
    // index. Rows whose index lies outside the list start with nothing shown.
    for (int k = 0; k < c.missions; ++k) {
      world.menu->mission[static_cast<std::size_t>(k)]->set_active(c.start_shown.contains(k));
    }
    world.menu->i = c.start_i;
    if (c.step == Step::Plus) {
      world.menu->changerplus();
    } else {
      world.menu->changerminus();
    }
    EXPECT_EQ(world.menu->i, c.i_after);
    EXPECT_EQ(world.shown_missions(), c.shown_after);
  }
}

// Both directions must check for an empty list before indexing it. Each call logs one message,
// hence the count of 2, and `i` keeps its initial 2.
TEST(MainMenuuuCarousel, EmptyListIsLoggedAndLeftAlone) {
  MenuWorld world(18, 0);
  world.open();
  world.menu->changerplus();
  world.menu->changerminus();
  EXPECT_EQ(world.menu->i, 2);
  EXPECT_EQ(world.rt.log().count("Mission carousel has no entries"), 2);
}

}  // namespace
}  // namespace fps

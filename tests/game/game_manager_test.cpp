// Level manager of the main-menu levels: placement from "LevelIndex", the in-level menu,
// completion with its reward and unlock, failure, the objective typing and the victory banner.

#include "game/game_manager.h"

#include <climits>
#include <map>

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

// Spaces the starts 10 apart along x, so a position tells which entry placed the player: level 3
// gives {30, 0, 5}. The z of 5 keeps even level 0 away from the origin, where a player that was
// never placed is expected to stand.
Vec3 start_point(int level) { return {10.0f * static_cast<float>(level), 0, 5}; }
// Level 3 gives euler(0, 30, 0). Level 0 has no turn at all, so a rotation check means something
// only for a higher level.
Quat start_rotation(int level) { return Quat::euler(0, 10.0f * static_cast<float>(level), 0); }

// Build list: "menu" (0), "gameplay" (1), "level test" (2, the manager under test).
struct LevelWorld {
  // Registers the scenes but loads none of them, so a test can still write the settings that the
  // manager reads when it starts. The ads object is made before any load and outlives the later
  // ones, because it marks itself as not destroyed on load.
  explicit LevelWorld(int levels = 19, bool with_ads = false) {
    rt->add_scene("menu", [] { create_object("menu"); });
    rt->add_scene("gameplay", [] { create_object("gameplay level"); });
    // The builder keeps `this` and a copy of `levels`, and runs again whenever the scene is
    // loaded, so the world has to stay where it was constructed.
    rt->add_scene("level test", [this, levels] { build(levels); });
    rt->add_scene("msgscene", [] { create_object("message"); });
    if (with_ads) testing::make_ads();
  }
  // Replaces the references in `player`, `manager` and `panels` on each load. After a reload,
  // tests must therefore go through the world's members, since a reference copied earlier belongs
  // to the scene that was left.
  void build(int levels) {
    ++builds;
    for (const char* name : {"touchcontrols", "ObjMenu"}) panels[name] = make_object(name, true);
    for (const char* name : {"pausepanel", "levevcompletee", "levelfaile", "victorylevelcomp"}) {
      panels[name] = make_object(name, false);
    }
    player = make_object("player");
    manager = create_object("manager")->add_component<GameManager>();
    manager->Player = player;
    manager->touchcontrols = panels["touchcontrols"];
    manager->pausepanel = panels["pausepanel"];
    manager->levevcompletee = panels["levevcompletee"];
    manager->levelfaile = panels["levelfaile"];
    manager->victorylevelcomp = panels["victorylevelcomp"];
    manager->ObjMenu = panels["ObjMenu"];
    manager->objtext = panels["ObjMenu"]->add_component<Text>();
    // Both lists grow together, so index k names a level and its start point. The levels begin
    // hidden, which means a shown one was activated by the manager. With `levels` at 0 both lists
    // stay empty.
    for (int k = 0; k < levels; ++k) {
      manager->Levels.push_back(make_object("level" + std::to_string(k), false));
      Ref<SceneObject> start = make_object("start" + std::to_string(k));
      start->transform.set_position(start_point(k));
      start->transform.set_rotation(start_rotation(k));
      manager->currentpositions.push_back(start);
    }
  }
  // Settings such as "LevelIndex" must be stored before this call, because the manager starts and
  // reads them during these two frames.
  void open() {
    load_scene("level test");
    rt.step(2);
  }
  // Returns the indices in ascending order, empty if no level is shown. Comparing the whole list
  // also catches a second level left active beside the right one.
  std::vector<int> active_levels() {
    std::vector<int> out;
    for (std::size_t k = 0; k < manager->Levels.size(); ++k) {
      if (shown(manager->Levels[k])) out.push_back(static_cast<int>(k));
    }
    return out;
  }

  // Declared first, so the runtime exists before the constructor body uses it and is destroyed
  // after the references declared below it.
  TestRuntime rt;
  Ref<GameManager> manager;
  Ref<SceneObject> player;
  std::map<std::string, Ref<SceneObject>> panels;
  int builds = 0;
};

TEST(GameManagerStart, PlacesThePlayerAndActivatesTheSavedLevel) {
  LevelWorld world;
  settings().set_int("LevelIndex", 3);
  world.open();
  EXPECT_EQ(GameManager::LevelIndex.get(), 3);
  EXPECT_TRUE(near(world.player->transform.position(), start_point(3)));
  EXPECT_LT(angle_between(world.player->transform.local_rotation, start_rotation(3)), 0.1f);
  EXPECT_EQ(world.active_levels(), (std::vector<int>{3}));
  EXPECT_EQ(GameManager::Instance.get(), Ref<GameManager>(world.manager));
}

// A number past the end falls back to the last entry: 25 with 19 levels gives 18. A negative
// number, or empty lists, leaves the player unmoved and all levels hidden.
TEST(GameManagerStart, SavedNumbersWithoutALevelEntry) {
  struct Case {
    int saved;
    int levels;
    std::vector<int> active;
    bool placed;
    std::string logged;
  };
  const Case cases[] = {
      {0, 19, {0}, true, ""},  // absent: entry 0, as the scene made it
      {25, 19, {18}, true, "LevelIndex 25 has no entry in Levels and currentpositions; using the last entry, 18"},
      {-2, 19, {}, false, "LevelIndex -2 has no entry in Levels and currentpositions; nothing is used"},
      {1, 0, {}, false, "LevelIndex 1 has no entry in Levels and currentpositions; nothing is used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    LevelWorld world(c.levels);
    settings().set_int("LevelIndex", c.saved);
    world.open();
    EXPECT_EQ(world.active_levels(), c.active);
    // `front()` is reached only in rows with `placed` set, which matters because the other rows
    // have an empty `active` list.
    Vec3 expected_position = c.placed ? start_point(c.active.front()) : Vec3{};
    EXPECT_TRUE(near(world.player->transform.position(), expected_position));
    if (!c.logged.empty()) {
      EXPECT_TRUE(world.rt.log().contains(c.logged));
    }
  }
}

TEST(GameManagerStart, SecondManagerDoesNotReplaceTheFirst) {
  LevelWorld world;
  world.open();
  auto second = create_object("second")->add_component<GameManager>();
  world.rt.step(2);
  EXPECT_EQ(GameManager::Instance.get(), Ref<GameManager>(world.manager));
}

TEST(GameManagerMenu, EachCommandText) {
  struct Case {
    std::string command;
    float time_scale;
    bool audio_paused;
    std::map<std::string, bool> changes;
    Calls ads;
    std::string scene_after;  // active scene after the frame
  };
  const Case cases[] = {
      {"Menu", 1, false, {}, {"on_pause_AD"}, "menu"},
      {"Next", 1, false, {}, {}, "gameplay"},
      {"Pause", 0, true, {{"pausepanel", true}, {"touchcontrols", false}}, {"on_pause_AD"}, "level test"},
      {"Restart", 1, false, {}, {}, "level test"},
      {"Resume", 1, false, {}, {}, "level test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    LevelWorld world(19, /*with_ads=*/true);
    world.open();
    // A start state every row changes: hidden touch controls, a shown pause panel for the
    // rows that restore them, and the opposite audio pause.
    world.panels["touchcontrols"]->set_active(c.command == "Pause");
    world.panels["pausepanel"]->set_active(c.command != "Pause");
    set_audio_paused(!c.audio_paused);
    // 0.5 is neither of the values the rows expect (0 or 1), so a command that forgets to set the
    // time scale fails.
    set_time_scale(0.5f);
    std::map<std::string, bool> expected;
    // The expectation starts from the panels as they are now, so a panel that changes without
    // being named below or in the row fails the comparison. Restart brings back the touch controls
    // but leaves the pause panel shown until the scene is rebuilt.
    for (const auto& [name, panel] : world.panels) expected[name] = shown(panel);
    if (c.command == "Restart" || c.command == "Resume") expected["touchcontrols"] = true;
    if (c.command == "Resume") expected["pausepanel"] = false;
    for (const auto& [name, state] : c.changes) expected[name] = state;

    world.manager->menugame(c.command);
    // Read before the next frame, since a scene load in that frame would destroy or replace these
    // panels.
    std::map<std::string, bool> states;
    for (const auto& [name, panel] : world.panels) states[name] = shown(panel);
    EXPECT_EQ(states, expected);
    EXPECT_EQ(time_scale(), c.time_scale);
    EXPECT_EQ(audio_paused(), c.audio_paused);
    EXPECT_EQ(RecordingAds::calls.get(), c.ads);
    // Restart ends in the scene it began in, so the scene name cannot show that a reload took
    // place. The build count can: it rises by one for Restart and stays put for the other
    // commands.
    int builds_before = world.builds;
    world.rt.step();
    EXPECT_EQ(active_scene_name(), c.scene_after);
    EXPECT_EQ(world.builds - builds_before, c.command == "Restart" ? 1 : 0);
  }
}

// Command texts match exactly: wrong case, a trailing space and an empty text are all ignored. The
// frame step gives a wrongly requested scene load the chance to happen before the scene name is
// checked.
TEST(GameManagerMenu, UnknownTextsDoNothing) {
  LevelWorld world(19, /*with_ads=*/true);
  world.open();
  for (const char* text : {"pause", "Resume ", "", "Okk"}) world.manager->menugame(text);
  world.rt.step();
  EXPECT_EQ(active_scene_name(), "level test");
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_TRUE(RecordingAds::calls->empty());
  EXPECT_TRUE(shown(world.panels["touchcontrols"]));
}

// A completion pays 500, and "MaxPlayed" rises by one when the level played equals it and a
// further level exists. Level 3 with "MaxPlayed" 3 gives 4, level 2 leaves it at 3, and level 18
// is the last of the 19 entries.
TEST(GameManagerComplete, RewardAndUnlockByLevelAndProgress) {
  struct Case {
    int level;
    int max_played;
    int cash;
    int max_played_after;
    int cash_after;
  };
  const Case cases[] = {
      {3, 3, 0, 4, 500},      // the newest level unlocks the next
      {2, 3, 1000, 3, 1500},  // replaying an older level pays, unlocks nothing
      {17, 17, 0, 18, 500},
      {18, 18, 0, 18, 500},               // the last level unlocks nothing
      {5, 5, INT_MAX - 100, 6, INT_MAX},  // cash saturates instead of wrapping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    LevelWorld world;
    settings().set_int("LevelIndex", c.level);
    settings().set_int("MaxPlayed", c.max_played);
    settings().set_int("Total_Cash", c.cash);
    world.open();
    world.manager->levelcomplete();
    EXPECT_EQ(settings().get_int("MaxPlayed"), c.max_played_after);
    EXPECT_EQ(settings().get_int("Total_Cash"), c.cash_after);
    EXPECT_TRUE(shown(world.panels["levevcompletee"]));
    EXPECT_FALSE(shown(world.panels["touchcontrols"]));
    EXPECT_EQ(time_scale(), 0.0f);
  }
}

// The second call in the same run changes nothing, so cash stays at 500. After the restart
// "MaxPlayed" is already 4 while the level is still 3, so the next completion pays up to 1000
// without unlocking.
TEST(GameManagerComplete, PaysOncePerRunAndUnlocksOnce) {
  LevelWorld world;
  settings().set_int("LevelIndex", 3);
  settings().set_int("MaxPlayed", 3);
  world.open();
  world.manager->levelcomplete();
  world.manager->levelcomplete();
  EXPECT_EQ(settings().get_int("Total_Cash"), 500);
  EXPECT_EQ(settings().get_int("MaxPlayed"), 4);
  // Another run of the same level pays again and unlocks nothing more.
  world.manager->menugame("Restart");
  // The frames rebuild the scene and start its new manager, which `world.manager` then refers to.
  // That fresh manager is what may pay again.
  world.rt.step(2);
  world.manager->levelcomplete();
  EXPECT_EQ(settings().get_int("Total_Cash"), 1000);
  EXPECT_EQ(settings().get_int("MaxPlayed"), 4);
}

TEST(GameManagerFail, ShowsTheFailedPanelPausesSoundAndChangesNoKey) {
  LevelWorld world(19, /*with_ads=*/true);
  settings().set_int("LevelIndex", 2);
  settings().set_int("MaxPlayed", 2);
  world.open();
  world.manager->levelfail();
  EXPECT_TRUE(shown(world.panels["levelfaile"]));
  EXPECT_FALSE(shown(world.panels["touchcontrols"]));
  EXPECT_EQ(time_scale(), 0.0f);
  EXPECT_TRUE(audio_paused());
  EXPECT_EQ(RecordingAds::calls.get(), (Calls{"on_fail_sucess_commercial_AD"}));
  EXPECT_EQ(settings().get_int("MaxPlayed"), 2);
  // Checks that the key is absent, which is stricter than reading 0: a failure must not even
  // create it.
  EXPECT_FALSE(settings().has_key("Total_Cash"));
}

TEST(GameManagerObjective, ThirtyCharactersTakeThreeRealSecondsWhileFrozen) {
  LevelWorld world;
  world.open();
  const std::string objective = "Eliminate all enemies quickly";  // 29 characters
  const std::string thirty = objective + "!";
  ASSERT_EQ(thirty.size(), 30u);
  world.manager->objtext->text = "old text";
  double game_before = game_time();
  // The routine runs up to its first wait inside this call, so the first character and the freeze
  // are visible before any frame has passed.
  world.manager->start_routine(world.manager->setobjective(thirty));
  EXPECT_EQ(world.manager->objtext->text, thirty.substr(0, 1));  // the first one at once
  EXPECT_EQ(time_scale(), 0.0f);
  // Six frames of 1/60 s a character.
  const double frame = 1.0 / 60;
  // 84 frames are 1.4 s, or 14 more characters after the first, which makes 15.
  world.rt.step(6 * 14, frame);
  EXPECT_EQ(world.manager->objtext->text, thirty.substr(0, 15));
  // 89 frames are one short of 15 further characters, so the text stops at 29. The single frame
  // that follows completes it, after 174 frames or 2.9 s in total.
  world.rt.step(6 * 15 - 1, frame);
  EXPECT_EQ(world.manager->objtext->text, thirty.substr(0, 29));
  world.rt.step(1, frame);  // 2.9 s after the start: the last character
  EXPECT_EQ(world.manager->objtext->text, thirty);
  // Exact equality holds because frames at time scale 0 add nothing to game time. The typing must
  // therefore wait on real time, or it would never advance.
  EXPECT_EQ(game_time(), game_before);  // the game stood still throughout
  world.rt.advance(1);
  EXPECT_EQ(time_scale(), 0.0f);  // and stays frozen until the panel is closed
  world.manager->Okkobj();
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_FALSE(shown(world.panels["ObjMenu"]));
}

TEST(GameManagerObjective, VictoryBannerAndMessageScene) {
  LevelWorld world;
  world.open();
  world.manager->start_routine(world.manager->levelcomp());
  EXPECT_TRUE(shown(world.panels["victorylevelcomp"]));
  // Freezes the game first, so that the 0 read after the load shows that `newscene` did not reset
  // it.
  set_time_scale(0);
  world.manager->newscene();
  world.rt.step();
  EXPECT_EQ(active_scene_name(), "msgscene");
  EXPECT_EQ(time_scale(), 0.0f);  // the only load that leaves the time scale alone
}

}  // namespace
}  // namespace fps

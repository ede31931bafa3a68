// Level manager of the first-person levels: start from "CurLevelNo", kill total, the 0.5 s
// completion delay, "LevelNo", failure, and the panel buttons with their sounds.

#include "game/my_game_manager.h"

#include <map>

#include <gtest/gtest.h>

#include "game/sound_handler.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "sim/testing.h"
#include "tests/game/game_fixture.h"

namespace fps {
namespace {

using testing::make_object;
using testing::shown;

// Spaces the start points 20 units apart along z, so a player placed at the wrong level's start
// cannot pass by accident: level 0 is the origin, level 4 is z = 80.
Vec3 start_point(int level) { return {0, 0, 20.0f * static_cast<float>(level)}; }

// Build list: "menu" (0), "gameplay" (1, the manager under test).
struct FpsWorld {
  // Ten levels by default, so the last valid index is 9. The sound handler is made before either
  // scene is loaded, because it has to be registered by the time the manager starts and has to
  // survive the load.
  explicit FpsWorld(int levels = 10, bool with_sound = true) {
    if (with_sound) {
      Ref<SceneObject> holder = create_object("sound");
      sound = holder->add_component<SoundHandler>();
      // Each pair ties a field of the handler to a clip name. The clip name is what the log shows,
      // as in "audio: play win", so the tests recognise a sound by it. SpinS is left unset here.
      for (auto [field, clip] : {std::pair{&SoundHandler::btn, "click"},
                                 {&SoundHandler::mainS, "music"},
                                 {&SoundHandler::WinSound, "win"},
                                 {&SoundHandler::FailS, "fail"}}) {
        Ref<AudioSource> source = create_object(clip, holder)->add_component<AudioSource>();
        source->clip = AudioClip{clip, 1};
        (*sound).*field = source;
      }
      rt.step(2);  // the handler registers when started
    }
    rt->add_scene("menu", [] { create_object("menu"); });
    // The lambda holds this, so an FpsWorld must stay where it was constructed. It runs at each
    // load of "gameplay", not just the first.
    rt->add_scene("gameplay", [this, levels] { build(levels); });
  }
  // Reassigns player, manager and panels at each load, so after a restart they refer to the new
  // scene. A test that needs the old manager has to copy its Ref before the frame that loads.
  void build(int levels) {
    for (const char* name : {"PlayPanal", "FPSCanvus"}) panels[name] = make_object(name, true);
    for (const char* name : {"PausePanal", "Completeedpnl", "Failedpnl"}) panels[name] = make_object(name, false);
    player = make_object("player");
    // The fields are filled after the component is added, so the manager can rely on them only
    // from its start onwards.
    manager = create_object("manager")->add_component<MyGameManager>();
    manager->Player = player;
    manager->PlayPanal = panels["PlayPanal"];
    manager->PausePanal = panels["PausePanal"];
    manager->Completeedpnl = panels["Completeedpnl"];
    manager->Failedpnl = panels["Failedpnl"];
    manager->FPSCanvus = panels["FPSCanvus"];
    for (int k = 0; k < levels; ++k) {
      // Hidden at first, so a level found shown was turned on by the manager.
      manager->Levels.push_back(make_object("level" + std::to_string(k), false));
      Ref<SceneObject> start = make_object("start" + std::to_string(k));
      start->transform.set_position(start_point(k));
      manager->Positions.push_back(start);
      // A different total per level shows which entry was read: level 0 has 2 enemies, level 4 has
      // 6, level 9 has 11.
      manager->TotalEnemies.push_back(k + 2);
    }
  }
  // Settings must be written before this call, since the manager reads "CurLevelNo" when it
  // starts. The first frame builds the scene and the second starts its objects.
  void open() {
    load_scene(1);
    rt.step(2);
  }
  std::map<std::string, bool> panel_states() {
    std::map<std::string, bool> out;
    for (const auto& [name, panel] : panels) out[name] = shown(panel);
    return out;
  }

  // Declared first, so it is constructed before the Refs below and destroyed after them.
  TestRuntime rt;
  Ref<SoundHandler> sound;
  Ref<MyGameManager> manager;
  Ref<SceneObject> player;
  std::map<std::string, Ref<SceneObject>> panels;
};

TEST(MyGameManagerStart, ReadsTheLevelPlacesThePlayerAndTurnsTheMusicDown) {
  FpsWorld world;
  settings().set_int("CurLevelNo", 4);
  world.open();
  EXPECT_EQ(world.manager->crlvl, 4);
  EXPECT_EQ(world.manager->Total, 6);
  EXPECT_TRUE(near(world.player->transform.position(), start_point(4)));
  EXPECT_TRUE(shown(world.manager->Levels[4]));
  // The neighbouring level guards against an index that is off by one.
  EXPECT_FALSE(shown(world.manager->Levels[3]));
  // The same half volume that GamePlayMain sets on the handler.
  EXPECT_EQ(world.sound->mainS->volume, 0.5f);
  EXPECT_EQ(MyGameManager::instance.get(), Ref<MyGameManager>(world.manager));
}

// A saved 12 with ten levels falls back to index 9, whose total is 9 + 2 = 11. With empty arrays
// nothing is indexed, the total is 0 and the player stays at the origin.
TEST(MyGameManagerStart, SavedNumbersWithoutALevelEntry) {
  struct Case {
    int saved;
    int levels;
    int total;
    int active;  // -1: none
  };
  const Case cases[] = {
      {12, 10, 11, 9},  // too high: the last level
      {0, 0, 0, -1},    // empty arrays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    FpsWorld world(c.levels);
    settings().set_int("CurLevelNo", c.saved);
    world.open();
    EXPECT_EQ(world.manager->crlvl, c.saved);  // kept: the saved progress is not rewritten
    EXPECT_EQ(world.manager->Total, c.total);
    for (int k = 0; k < c.levels; ++k) EXPECT_EQ(shown(world.manager->Levels[k]), k == c.active) << k;
    if (c.active < 0) {
      EXPECT_TRUE(near(world.player->transform.position(), Vec3{}));
    }
  }
}

// Unlike a number that is too high, a negative one is written back to the settings as 0, and play
// continues from there.
TEST(MyGameManagerStart, NegativeLevelIsRepairedAsLevelZero) {
  for (int saved : {-1, -40}) {
    SCOPED_TRACE(saved);
    FpsWorld world;
    settings().set_int("CurLevelNo", saved);
    world.open();
    EXPECT_EQ(world.manager->crlvl, 0);
    // The fallback of -99 tells a stored 0 from a missing key.
    EXPECT_EQ(settings().get_int("CurLevelNo", -99), 0);
    EXPECT_EQ(world.manager->Total, 2);
    EXPECT_TRUE(shown(world.manager->Levels[0]));
    EXPECT_TRUE(world.rt.log().contains("CurLevelNo " + std::to_string(saved) + " is below 0; stored as 0"));
    // Completing it moves on to level 1, as from a fresh store.
    world.manager->LevelCompleted();
    // Counting on from the unrepaired -1 would store 0 here instead of 1.
    world.manager->Nextbtn();
    EXPECT_EQ(settings().get_int("CurLevelNo"), 1);
  }
}

// The 0.5 s run on scaled time. 0.25 s pass before the pause, the 5 s while frozen add nothing,
// 0.2 s more make 0.45, and the last 0.1 s reach 0.55 and complete the level.
TEST(MyGameManagerComplete, CompletesHalfASecondLaterAndPausingPostponesIt) {
  FpsWorld world;
  world.open();
  world.manager->Compl();
  world.rt.advance(0.25);
  world.manager->Pausebtn();
  world.rt.advance(5);
  EXPECT_FALSE(world.manager->OverGame);
  EXPECT_FALSE(shown(world.panels["Completeedpnl"]));
  world.manager->resumebtn();
  world.rt.advance(0.2);
  EXPECT_FALSE(world.manager->OverGame);
  world.rt.advance(0.1);
  EXPECT_TRUE(world.manager->OverGame);
  EXPECT_TRUE(shown(world.panels["Completeedpnl"]));
  EXPECT_FALSE(shown(world.panels["PlayPanal"]));
  EXPECT_EQ(time_scale(), 0.0f);
  EXPECT_TRUE(world.rt.log().contains("audio: play win"));
}

// Below the last level, "LevelNo" goes up by one when the current level has reached it: 8 with 2
// gives 3, not 9, while 3 with 5 stays 5. On the last level it ends at 9, from 9 as well as from
// 0.
TEST(MyGameManagerComplete, LevelNoByCurrentAndReachedLevel) {
  struct Case {
    int crlvl;
    int level_no;  // -1: absent
    int level_no_after;
  };
  const Case cases[] = {
      {0, -1, 1}, {3, 3, 4}, {3, 5, 5}, {8, 2, 3}, {9, 9, 9}, {9, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crlvl);
    FpsWorld world;
    settings().set_int("CurLevelNo", c.crlvl);
    if (c.level_no >= 0) settings().set_int("LevelNo", c.level_no);
    world.open();
    // Called directly, this completes the level at once, without the delay that Compl goes
    // through.
    world.manager->LevelCompleted();
    EXPECT_EQ(settings().get_int("LevelNo"), c.level_no_after);
  }
}

// No frame runs between the call and the checks, so failing has to take effect immediately, with
// the same result from Fali and LevelFailed.
TEST(MyGameManagerFail, BothEntryPointsEndTheLevel) {
  for (bool through_fali : {false, true}) {
    SCOPED_TRACE(through_fali);
    FpsWorld world;
    world.open();
    if (through_fali) {
      world.manager->Fali();
    } else {
      world.manager->LevelFailed();
    }
    EXPECT_TRUE(world.manager->OverGame);
    EXPECT_EQ(world.panel_states(), (std::map<std::string, bool>{{"Completeedpnl", false},
                                                                 {"FPSCanvus", false},
                                                                 {"Failedpnl", true},
                                                                 {"PausePanal", false},
                                                                 {"PlayPanal", false}}));
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_TRUE(world.rt.log().contains("audio: play fail"));
  }
}

TEST(MyGameManagerButtons, EachButtonPlaysTheClickThenActs) {
  struct Case {
    std::string button;
    int crlvl;
    float time_scale;
    // Holds just the panels that differ from the state before the press; the rest must stay as
    // they were.
    std::map<std::string, bool> changes;
    std::string scene_after;
    int cur_level_after;  // -1: not written
  };
  const Case cases[] = {
      {"Pausebtn", 2, 0, {{"PausePanal", true}, {"PlayPanal", false}}, "gameplay", -1},
      {"resumebtn", 2, 1, {}, "gameplay", -1},
      {"Restartbtn", 2, 1, {}, "gameplay", -1},
      {"MainMenubtn", 2, 1, {}, "menu", -1},
      {"Nextbtn", 4, 1, {}, "gameplay", 5},
      {"Nextbtn", 9, 1, {}, "gameplay", 9},  // the last level loads again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button + " at " + std::to_string(c.crlvl));
    FpsWorld world;
    settings().set_int("CurLevelNo", c.crlvl);
    world.open();
    world.panels["PausePanal"]->set_active(c.button == "resumebtn");
    // Neither 0 nor 1, so the expected scale can come only from the button itself.
    set_time_scale(0.5f);
    // Drops what the start logged, so that the first line left belongs to the button.
    world.rt.log().clear();
    std::map<std::string, bool> expected = world.panel_states();
    if (c.button == "resumebtn") {
      expected["PausePanal"] = false;
      expected["PlayPanal"] = true;
    }
    for (const auto& [name, state] : c.changes) expected[name] = state;
    MyGameManager& manager = *world.manager;
    // The keys match the button names in the table; at() throws on a name that is not listed here.
    const std::map<std::string, void (MyGameManager::*)()> buttons = {{"Pausebtn", &MyGameManager::Pausebtn},
                                                                      {"resumebtn", &MyGameManager::resumebtn},
                                                                      {"Restartbtn", &MyGameManager::Restartbtn},
                                                                      {"MainMenubtn", &MyGameManager::MainMenubtn},
                                                                      {"Nextbtn", &MyGameManager::Nextbtn}};
    (manager.*buttons.at(c.button))();
    ASSERT_FALSE(world.rt.log().lines().empty());
    EXPECT_EQ(world.rt.log().lines().front(), "audio: play click");
    // Compared before the next frame, while the old scene is still in place even if the button
    // asked for a load.
    EXPECT_EQ(world.panel_states(), expected);
    EXPECT_EQ(time_scale(), c.time_scale);
    EXPECT_EQ(settings().get_int("CurLevelNo", -1), c.cur_level_after == -1 ? c.crlvl : c.cur_level_after);
    // Copied now because build() overwrites world.manager when the scene loads again.
    Ref<MyGameManager> before = world.manager;
    world.rt.step();
    EXPECT_EQ(active_scene_name(), c.scene_after);
    // A restart ends in a scene of the same name, so the name alone proves nothing; the old
    // manager being gone shows that the scene was really loaded again.
    bool reloaded = c.button == "Restartbtn" || c.button == "Nextbtn" || c.button == "MainMenubtn";
    EXPECT_EQ(static_cast<bool>(before), !reloaded);
  }
}

// Compl is called while time is frozen, so its 0.5 s start counting at resumebtn, and 0.6 s are
// enough.
TEST(MyGameManagerButtons, WithoutSoundHandlerTheButtonsStillWork) {
  FpsWorld world(10, /*with_sound=*/false);
  world.open();
  world.manager->Pausebtn();
  EXPECT_EQ(time_scale(), 0.0f);
  world.manager->Compl();
  world.manager->resumebtn();
  world.rt.advance(0.6);
  EXPECT_TRUE(world.manager->OverGame);
  EXPECT_FALSE(world.rt.log().contains("audio: play click"));
}

}  // namespace
}  // namespace fps

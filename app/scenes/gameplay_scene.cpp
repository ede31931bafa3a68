// The gameplay scene (build index 1, "gameplay"): the two level managers, the player with
// the first-person kit, the touch controls, the in-level menus of GameManager, the HUD
// panels of MyGameManager and every level of the manager that plays, each an inactive root
// with its start point, built from the level files.
//
// Which manager plays is the process's play mode (app/play_mode.h, app/README.md): that
// manager gets the levels; the other stands by with empty entries, so exactly one manager
// places the player and one level root is shown. The player's touch controls are that
// manager's: GameManager's "TouchControls" in the menu mode, MyGameManager's "PlayPanal" in
// the kill-count mode. Both sit on the kit's canvas "FPSCanvus", which MyGameManager hides
// when the player's death fails the level, so no control outlives the run's first outcome.

#include <climits>
#include <string>
#include <vector>

#include "app/scenes/combat_hud.h"
#include "app/scenes/difficulty_curve.h"
#include "app/scenes/level_builder.h"
#include "app/scenes/level_files.h"
#include "app/scenes/level_goals.h"
#include "app/scenes/level_run.h"
#include "app/scenes/native_builders.h"
#include "app/scenes/play_mode.h"
#include "app/scenes/scenes.h"
#include "app/scenes/sound_set.h"
#include "app/scenes/ui_builder.h"
#include "combat/kit_calls.h"
#include "combat/scene_names.h"
#include "game/game_manager.h"
#include "game/gameplay_prefab.h"
#include "game/my_game_manager.h"
#include "game/saved_keys.h"
#include "game/tweens.h"
#include "platform/audio.h"
#include "platform/fpskit.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/settings.h"

namespace fps::app {
namespace {

const Vec2 kScreen{kReferenceWidth, kReferenceHeight};
const Vec2 kPanelButton{300, 70};
const Color kDialogColor{0.05f, 0.08f, 0.12f, 0.92f};
constexpr float kEyeHeight = 1.6f;
// The stand-by MyGameManager of the menu mode counts kills (the report reads them) but
// never completes on them: the menu levels are won by their container or their box.
constexpr int kOutOfReachKills = INT_MAX;

struct Player {
  Ref<SceneObject> body;
  Ref<FpsPlayer> kit;
  Ref<FpsWeapon> weapon;
};

struct Hud {
  Ref<SceneObject> kit_canvas;     // "FPSCanvus"
  Ref<SceneObject> menu_controls;  // "TouchControls", GameManager's
  Ref<SceneObject> kill_controls;  // "PlayPanal", MyGameManager's
};

Ref<AudioSource> sound_source(const Ref<SceneObject>& parent, const std::string& name, AudioClip clip) {
  auto source = create_object(name, parent)->add_component<AudioSource>();
  source->clip = std::move(clip);
  return source;
}

Player make_player() {
  Player player;
  player.body = create_object("Player");
  player.body->tag = kPlayerTag;
  auto body = player.body->add_component<CharacterBody>();
  body->radius = kBodyRadius;
  body->height = kBodyHeight;
  body->center = Vec3{0, kBodyHeight / 2, 0};
  auto camera = create_object("PlayerCamera", player.body);
  camera->transform.local_position = Vec3{0, kEyeHeight, 0};
  camera->add_component<Camera>();
  player.kit = player.body->add_component<FpsPlayer>();
  player.kit->camera = camera;
  player.weapon = player.body->add_component<FpsWeapon>();
  player.weapon->player = player.kit;
  player.weapon->default_effect = Template{"HitEffect", [](SceneObject&) {}};
  // A bullet on an enemy sounds from its hit effect, as the effect appears.
  player.weapon->surface_effects[kEnemyTag] = Template{"HitEffect", [](SceneObject& effect) {
                                                         auto strike = effect.add_component<AudioSource>();
                                                         strike->clip = game_sound("hit");
                                                         strike->play_on_start = true;
                                                       }};
  player.weapon->shot_sound = sound_source(player.body, "ShotSound", game_sound("shot"));
  player.kit->hurt_sound = sound_source(player.body, "HurtSound", game_sound("hurt"));
  return player;
}

Ref<Button> manager_button(const Ref<SceneObject>& parent, const Ref<GameManager>& manager, const std::string& command,
                           Vec2 at, const std::string& label) {
  return make_button(parent, command, at, kPanelButton, label, [manager, command] {
    if (manager) manager->menugame(command);
  });
}

Ref<Button> hud_button(const Ref<SceneObject>& parent, const Ref<MyGameManager>& manager, const std::string& name,
                       Vec2 at, Vec2 size, const std::string& label, void (MyGameManager::*op)()) {
  return make_button(parent, name, at, size, label, [manager, op] {
    if (manager) (manager.get()->*op)();
  });
}

Ref<SceneObject> dialog(const Ref<SceneObject>& canvas, const std::string& name, const std::string& title,
                        Tweenbuttons from, Vec2 position = {0, 0}) {
  auto panel = make_panel(canvas, name, position, {640, 460}, kDialogColor);
  make_text(panel, name + "Title", {0, 160}, {580, 70}, title, 44);
  auto tween = panel->add_component<tweens>();
  tween->buttonTween = from;
  tween->complete_animtime = 0.6f;
  return panel;
}

// A set of touch controls: move stick, look pad, fire; the pause button is the caller's.
Ref<SceneObject> make_controls(const Ref<SceneObject>& canvas, const std::string& name, const Player& player) {
  auto controls = make_panel(canvas, name, {0, 0}, kScreen, Color{0, 0, 0, 0});
  auto touch = controls->add_component<FpsTouchControls>();
  touch->player = player.kit;
  touch->weapon = player.weapon;
  touch->stick = make_panel(controls, "MoveStick", {-480, -200}, {220, 220}, Color{1, 1, 1, 0.25f});
  touch->look_pad = make_panel(controls, "LookPad", {300, -60}, {420, 380}, Color{1, 1, 1, 0.05f});
  make_panel(controls, "Crosshair", {0, 0}, {12, 12}, Color{1, 1, 1, 0.8f});
  Ref<FpsWeapon> weapon = player.weapon;
  // A tap fires once; a finger held on it fires as fast as the weapon allows.
  touch->fire = make_button(controls, "Fire", {520, -220}, {160, 160}, "Fire",
                            [weapon] {
                              if (weapon) weapon->fire();
                            })
                    ->object()
                    .ref();
  return controls;
}

// The level roots of one manager: built from the files in the mode that plays them,
// empty entries otherwise.
struct LevelList {
  std::vector<Ref<SceneObject>> roots;
  std::vector<Ref<SceneObject>> starts;
  std::vector<int> kills;
};

LevelList build_levels(LevelFamily family, bool plays, const EnemyKinds* kinds, const DifficultyCurve& curve,
                       const Ref<SceneObject>& player) {
  LevelList list;
  const bool menu = family == LevelFamily::Menu;
  const int first = menu ? 1 : 0;
  const int last = menu ? kMenuLevelCount : kKillLevelCount - 1;
  if (menu) {
    // Entry 0 stays empty: menu levels are numbered from 1 and the arrays by number.
    list.roots.emplace_back();
    list.starts.emplace_back();
  }
  for (int number = first; number <= last; ++number) {
    if (!plays) {
      list.roots.emplace_back();
      list.starts.emplace_back();
      list.kills.push_back(kOutOfReachKills);
      continue;
    }
    const std::string name = (menu ? "GameLevel" : "FpsLevel") + std::to_string(number);
    BuiltLevel built;
    int kills = kOutOfReachKills;
    Result<LevelData> level =
        kinds ? load_level(game_levels_dir(), family, number, *kinds) : Result<LevelData>(Error{"no enemy kinds"});
    if (level) {
      built = build_level(name, level.value(), *kinds, player, menu, curve.find(family, number));
      if (level.value().kills) kills = *level.value().kills;
      auto info = built.root->add_component<LevelInfo>();
      info->objective = level.value().objective;
      info->enemies = built.enemies;
    } else {
      log("levels: " + level.error());
      built = build_empty_level(name);
    }
    list.roots.push_back(built.root);
    list.starts.push_back(built.start);
    list.kills.push_back(kills);
  }
  return list;
}

Ref<MyGameManager> build_my_game_manager(const Player& player, const Hud& hud, LevelList levels) {
  auto manager = create_object("MyGameManager")->add_component<MyGameManager>();
  manager->Player = player.body;
  manager->Levels = std::move(levels.roots);
  manager->Positions = std::move(levels.starts);
  manager->TotalEnemies = std::move(levels.kills);

  hud_button(hud.kill_controls, manager, "Pausebtn", {560, 300}, {120, 80}, "II", &MyGameManager::Pausebtn);
  // Its panels have a canvas of their own: LevelFailed hides the kit's canvas.
  auto panels = make_canvas("FPSPanels", 3);
  auto pause = dialog(panels, "PausePanal", "Paused", Tweenbuttons::bringToTop);
  hud_button(pause, manager, "resumebtn", {0, 50}, kPanelButton, "Resume", &MyGameManager::resumebtn);
  hud_button(pause, manager, "Restartbtn", {0, -40}, kPanelButton, "Restart", &MyGameManager::Restartbtn);
  hud_button(pause, manager, "MainMenubtn", {0, -130}, kPanelButton, "Main menu", &MyGameManager::MainMenubtn);
  auto complete = dialog(panels, "Completeedpnl", "Level complete", Tweenbuttons::bringToDown);
  hud_button(complete, manager, "Nextbtn", {0, 20}, kPanelButton, "Next", &MyGameManager::Nextbtn);
  hud_button(complete, manager, "MainMenubtn", {0, -90}, kPanelButton, "Main menu", &MyGameManager::MainMenubtn);
  auto failed = dialog(panels, "Failedpnl", "Level failed", Tweenbuttons::bringToDown);
  hud_button(failed, manager, "Restartbtn", {0, 20}, kPanelButton, "Restart", &MyGameManager::Restartbtn);
  hud_button(failed, manager, "MainMenubtn", {0, -90}, kPanelButton, "Main menu", &MyGameManager::MainMenubtn);
  for (const auto& panel : {pause, complete, failed}) panel->set_active(false);

  manager->FPSCanvus = hud.kit_canvas;
  manager->PlayPanal = hud.kill_controls;
  manager->PausePanal = pause;
  manager->Completeedpnl = complete;
  manager->Failedpnl = failed;
  return manager;
}

Ref<GameManager> build_game_manager(const Player& player, const Hud& hud, LevelList levels) {
  auto manager = create_object("GameManager")->add_component<GameManager>();
  manager->Player = player.body;
  manager->Levels = std::move(levels.roots);
  manager->currentpositions = std::move(levels.starts);

  make_button(hud.menu_controls, "Pause", {560, 300}, {140, 80}, "Pause", [manager] {
    if (manager) manager->menugame("Pause");
  });
  auto canvas = make_canvas("LevelCanvas", 4);
  // The pause and end dialogs stand right of centre, clear of the bottom-left corner where
  // the medium rectangle shows in the native ad's place; their native ad panels stand in
  // that corner, on a layer over the screen that shows and hides with the dialog.
  const Vec2 with_ad{300, 0};
  auto add_native_panel = [](const Ref<SceneObject>& dialog_object, const std::string& name, NAd_Placement place) {
    make_native_panel(make_screen_layer(dialog_object, dialog_object->name + "Ads"), name, place, {-430, -110});
  };
  auto pause = dialog(canvas, "PausePanel", "Paused", Tweenbuttons::bringToTop, with_ad);
  add_native_panel(pause, "PauseNativePanel", NAd_Placement::Pause);
  manager_button(pause, manager, "Resume", {0, 50}, "Resume");
  manager_button(pause, manager, "Restart", {0, -40}, "Restart");
  manager_button(pause, manager, "Menu", {0, -130}, "Main menu");
  auto complete = dialog(canvas, "LevelCompletePanel", "Mission complete", Tweenbuttons::bringToDown, with_ad);
  complete->add_component<SoundOnShow>()->cue = &SoundHandler::WinSoundplay;  // GameManager plays no sound itself
  add_native_panel(complete, "CompleteNativePanel", NAd_Placement::Success);
  manager_button(complete, manager, "Next", {0, 20}, "Play again");
  manager_button(complete, manager, "Menu", {0, -90}, "Main menu");
  auto failed = dialog(canvas, "LevelFailedPanel", "Mission failed", Tweenbuttons::bringToDown, with_ad);
  // The player's death fails a level through the kit's panel ("Failedpnl", after the fade);
  // this one shows only when a runaway reaches the gate, so it says so.
  make_text(failed, "FailReason", {0, 95}, {580, 40}, "The runaway reached the gate.", 26);
  add_native_panel(failed, "FailNativePanel", NAd_Placement::Fail);
  manager_button(failed, manager, "Restart", {0, 20}, "Restart");
  manager_button(failed, manager, "Menu", {0, -90}, "Main menu");
  // Below the dialogs (the top of the screen is the top banner's), right of the native panel
  // in the bottom-left corner.
  auto victory = make_panel(canvas, "VictoryBanner", {0, -300}, {520, 100}, Color{0.9f, 0.7f, 0.1f, 0.9f});
  make_text(victory, "VictoryText", {0, 0}, {480, 90}, "Victory!", 56);
  auto objective = dialog(canvas, "ObjectivePanel", "Objective", Tweenbuttons::inGameEndScroller);
  auto objective_text = make_text(objective, "objtext", {0, 30}, {640, 160}, "", 30);
  make_button(objective, "Okkobj", {0, -150}, {240, 70}, "OK", [manager] {
    if (manager) manager->Okkobj();
  });
  for (const auto& panel : {pause, complete, failed, victory, objective}) panel->set_active(false);

  manager->touchcontrols = hud.menu_controls;
  manager->pausepanel = pause;
  manager->levevcompletee = complete;
  manager->levelfaile = failed;
  manager->victorylevelcomp = victory;
  manager->ObjMenu = objective;
  manager->objtext = objective_text;
  return manager;
}

void build_gameplay_scene() {
  const PlayMode mode = play_mode.get();
  connect_kit_calls();
  create_object("Gameplayprefab")->add_component<Gameplayprefab>();
  Player player = make_player();

  Hud hud;
  hud.kit_canvas = make_canvas("FPSCanvus", 1);
  // The HUD first, under the controls: its low-health tint does not wash over the buttons.
  auto hud_widgets = build_combat_hud(hud.kit_canvas);
  hud.menu_controls = make_controls(hud.kit_canvas, "TouchControls", player);
  hud.kill_controls = make_controls(hud.kit_canvas, "PlayPanal", player);
  auto fade_canvas = make_canvas("FadeCanvas", 2);
  auto fade = create_object("DeathFade", fade_canvas);
  fade->add_component<RectTransform>()->stretch = true;
  auto fade_image = fade->add_component<Image>();
  fade_image->color = Color{0, 0, 0, 0};
  fade->set_active(false);
  player.kit->fade = fade_image;
  player.kit->touch_controls = mode == PlayMode::Menu ? hud.menu_controls : hud.kill_controls;
  player.kit->aim_assist = settings().get_int(kAimAssistKey, 1) != 0;
  (mode == PlayMode::Menu ? hud.kill_controls : hud.menu_controls)->set_active(false);

  Result<EnemyKinds> kinds = load_enemy_kinds(game_levels_dir());
  if (!kinds) log("levels: " + kinds.error());
  const EnemyKinds* kind_table = kinds ? &kinds.value() : nullptr;
  // Without the curve the levels play with their kinds as they stand.
  Result<DifficultyCurve> curve = load_difficulty_curve(game_levels_dir());
  if (!curve) log("levels: " + curve.error());
  const DifficultyCurve no_curve;
  const DifficultyCurve& threat = curve ? curve.value() : no_curve;
  LevelList kill_levels =
      build_levels(LevelFamily::Kills, mode == PlayMode::KillCount, kind_table, threat, player.body);
  LevelList menu_levels = build_levels(LevelFamily::Menu, mode == PlayMode::Menu, kind_table, threat, player.body);

  // MyGameManager first: the enemies read it from their first frame.
  auto my_game = build_my_game_manager(player, hud, std::move(kill_levels));
  auto game = build_game_manager(player, hud, std::move(menu_levels));

  // The level's objective as it starts, the victory banner at a win, the HUD over the view.
  auto goals = create_object("LevelGoals")->add_component<LevelGoals>();
  goals->game = game;
  goals->my_game = my_game;
  hud_widgets->player = player.kit;
  hud_widgets->weapon = player.weapon;
  hud_widgets->kills = my_game;
  hud_widgets->goals = goals;
  hud_widgets->kill_count_mode = mode == PlayMode::KillCount;

  auto recorder = create_object("LevelRun")->add_component<LevelRunRecorder>();
  recorder->goals = goals;
  recorder->mode = mode;
  recorder->game = game;
  recorder->my_game = my_game;
  recorder->player = player.kit;
  recorder->weapon = player.weapon;
}

}  // namespace

SceneEntry gameplay_scene() { return SceneEntry{"gameplay", build_gameplay_scene}; }

}  // namespace fps::app

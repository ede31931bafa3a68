// The gameplay scene (build index 1, "gameplay"): the two level managers, the player, the
// touch controls, the in-level menus of GameManager, the first-person HUD panels of
// MyGameManager and every level as an inactive root object with a start point.
//
// Both managers place the player when they start. MyGameManager is made first, so
// GameManager, started after it, has the last word: the player stands at the start of the
// level chosen in the menu. Only GameManager's controls show at the start; the HUD panels
// of MyGameManager stay hidden until a level's content calls on that manager.

#include <string>
#include <vector>

#include "app/boot_objects.h"
#include "app/scenes.h"
#include "app/ui_builder.h"
#include "game/game_manager.h"
#include "game/gameplay_prefab.h"
#include "game/my_game_manager.h"
#include "game/tweens.h"

namespace fps::app {
namespace {

// The manager's arrays hold one entry more than this, 19, because of the unused entry 0.
constexpr int kMenuLevels = 18;  // GameManager: levels 1..18 (entry 0 unused)
constexpr int kHudLevels = 10;   // MyGameManager: levels 0..9
const Vec2 kScreen{kReferenceWidth, kReferenceHeight};
const Vec2 kPanelButton{300, 70};
const Color kDialogColor{0.05f, 0.08f, 0.12f, 0.92f};

// A level root (inactive, content comes from the level data) with its start point.
struct LevelSlot {
  Ref<SceneObject> root;
  Ref<SceneObject> start;
};

// The start point is a child of the root, so start_at is relative to it. The root's own transform
// is not touched here, and the distance between levels comes from start_at alone.
LevelSlot make_level(const std::string& name, Vec3 start_at, float start_yaw) {
  auto root = create_object(name);
  auto start = create_object(name + "Start", root);
  start->transform.local_position = start_at;
  start->transform.local_rotation = Quat::euler(Vec3{0, start_yaw, 0});
  root->set_active(false);
  return {root, start};
}

// The command serves twice: as the button's object name and as the argument of menugame().
// Renaming a button therefore changes what it asks for, while the label is free: the button
// labelled "Play again" sends "Next".
Ref<Button> manager_button(const Ref<SceneObject>& parent, const Ref<GameManager>& manager, const std::string& command,
                           Vec2 at, const std::string& label) {
  // Manager and command are captured by value because the button outlives this call; the manager
  // is tested at each click before it is used.
  return make_button(parent, command, at, kPanelButton, label, [manager, command] {
    if (manager) manager->menugame(command);
  });
}

// Here the action is a member function pointer and the name is only the object's name, so
// "MainMenubtn" can appear in three dialogs and "Restartbtn" in two.
Ref<Button> hud_button(const Ref<SceneObject>& parent, const Ref<MyGameManager>& manager, const std::string& name,
                       Vec2 at, Vec2 size, const std::string& label, void (MyGameManager::*op)()) {
  return make_button(parent, name, at, size, label, [manager, op] {
    // get() supplies the raw pointer that the ->* operator works on.
    if (manager) (manager.get()->*op)();
  });
}

// The shared frame of the dialogs: panel, title and opening tween. It is returned without being
// hidden, so the caller must deactivate it after adding the buttons. Stacked buttons in the pause
// dialogs are 90 apart and 70 high, which leaves a gap of 20.
Ref<SceneObject> dialog(const Ref<SceneObject>& canvas, const std::string& name, const std::string& title,
                        Tweenbuttons from) {
  auto panel = make_panel(canvas, name, {0, 0}, {720, 460}, kDialogColor);
  make_text(panel, name + "Title", {0, 160}, {640, 70}, title, 44);
  auto tween = panel->add_component<tweens>();
  tween->buttonTween = from;
  tween->complete_animtime = 0.6f;
  return panel;
}

// Builds the manager with its levels first and its HUD second, then links the two. The button
// callbacks need the manager to exist, and the manager's panel fields need the finished panels,
// hence this order.
void build_my_game_manager(const Ref<SceneObject>& player) {
  auto object = create_object("MyGameManager");
  auto manager = object->add_component<MyGameManager>();
  manager->Player = player;
  for (int level = 0; level < kHudLevels; ++level) {
    // Level 0 starts at x = -200 and level 9 at x = -2000. GameManager's levels run along positive
    // x, so no start points coincide; the + 1 keeps level 0 away from the origin.
    LevelSlot slot = make_level("FpsLevel" + std::to_string(level),
                                Vec3{-200.0f * static_cast<float>(level + 1), 0, 0}, 90);
    // The three lists are filled together, so one level number indexes its root, start point and
    // enemy count alike.
    manager->Levels.push_back(slot.root);
    manager->Positions.push_back(slot.start);
    // Integer division raises the count every second level: 2, 2, 3, 3 and so on, up to 6 for
    // level 9.
    manager->TotalEnemies.push_back(2 + level / 2);
  }

  auto hud = make_canvas("FPSCanvus", 1);
  // A fully transparent panel of screen size: it draws nothing itself and serves as the one parent
  // to switch on or off for the play controls.
  auto play = make_panel(hud, "PlayPanal", {0, 0}, kScreen, Color{0, 0, 0, 0});
  hud_button(play, manager, "Pausebtn", {560, 300}, {120, 80}, "II", &MyGameManager::Pausebtn);
  auto pause = dialog(hud, "PausePanal", "Paused", Tweenbuttons::bringToTop);
  hud_button(pause, manager, "resumebtn", {0, 50}, kPanelButton, "Resume", &MyGameManager::resumebtn);
  hud_button(pause, manager, "Restartbtn", {0, -40}, kPanelButton, "Restart", &MyGameManager::Restartbtn);
  hud_button(pause, manager, "MainMenubtn", {0, -130}, kPanelButton, "Main menu", &MyGameManager::MainMenubtn);
  auto complete = dialog(hud, "Completeedpnl", "Level complete", Tweenbuttons::bringToDown);
  hud_button(complete, manager, "Nextbtn", {0, 20}, kPanelButton, "Next", &MyGameManager::Nextbtn);
  hud_button(complete, manager, "MainMenubtn", {0, -90}, kPanelButton, "Main menu", &MyGameManager::MainMenubtn);
  auto failed = dialog(hud, "Failedpnl", "Level failed", Tweenbuttons::bringToDown);
  hud_button(failed, manager, "Restartbtn", {0, 20}, kPanelButton, "Restart", &MyGameManager::Restartbtn);
  hud_button(failed, manager, "MainMenubtn", {0, -90}, kPanelButton, "Main menu", &MyGameManager::MainMenubtn);
  // The panels are hidden one by one and the canvas is left alone, so a single panel can be shown
  // later without touching the others.
  for (const auto& panel : {play, pause, complete, failed}) panel->set_active(false);

  manager->FPSCanvus = hud;
  manager->PlayPanal = play;
  manager->PausePanal = pause;
  manager->Completeedpnl = complete;
  manager->Failedpnl = failed;
}

// Follows the same order as the other builder: manager and levels, then the panels whose buttons
// call the manager, then the fields that hand those panels over.
void build_game_manager(const Ref<SceneObject>& player) {
  auto object = create_object("GameManager");
  auto manager = object->add_component<GameManager>();
  manager->Player = player;
  // Entry 0 stays empty: levels are numbered from 1 and the arrays are indexed by number.
  manager->Levels.emplace_back();
  manager->currentpositions.emplace_back();
  // Level 3 lands at index 3 of both lists with its start at x = 600. The loop must begin at 1 and
  // include kMenuLevels, since the empty entries already fill index 0.
  for (int level = 1; level <= kMenuLevels; ++level) {
    LevelSlot slot = make_level("GameLevel" + std::to_string(level),
                                Vec3{200.0f * static_cast<float>(level), 0, 0}, 0);
    manager->Levels.push_back(slot.root);
    manager->currentpositions.push_back(slot.start);
  }

  auto canvas = make_canvas("LevelCanvas", 0);
  // Stick, look pad and pause button hang under this transparent panel, so the manager can reach
  // them all through touchcontrols.
  auto controls = make_panel(canvas, "TouchControls", {0, 0}, kScreen, Color{0, 0, 0, 0});
  make_panel(controls, "MoveStick", {-480, -200}, {220, 220}, Color{1, 1, 1, 0.25f});
  make_panel(controls, "LookPad", {400, -120}, {420, 380}, Color{1, 1, 1, 0.05f});
  // Made directly because manager_button() fixes the size to kPanelButton; the command sent is the
  // same kind.
  make_button(controls, "Pause", {560, 300}, {140, 80}, "Pause", [manager] {
    if (manager) manager->menugame("Pause");
  });

  auto pause = dialog(canvas, "PausePanel", "Paused", Tweenbuttons::bringToTop);
  manager_button(pause, manager, "Resume", {0, 50}, "Resume");
  manager_button(pause, manager, "Restart", {0, -40}, "Restart");
  manager_button(pause, manager, "Menu", {0, -130}, "Main menu");
  auto complete = dialog(canvas, "LevelCompletePanel", "Mission complete", Tweenbuttons::bringToDown);
  manager_button(complete, manager, "Next", {0, 20}, "Play again");
  manager_button(complete, manager, "Menu", {0, -90}, "Main menu");
  auto failed = dialog(canvas, "LevelFailedPanel", "Mission failed", Tweenbuttons::bringToDown);
  manager_button(failed, manager, "Restart", {0, 20}, "Restart");
  manager_button(failed, manager, "Menu", {0, -90}, "Main menu");
  // A plain panel and not a dialog: it has no tween and no buttons, so nothing on the banner
  // itself closes it.
  auto victory = make_panel(canvas, "VictoryBanner", {0, 250}, {700, 110}, Color{0.9f, 0.7f, 0.1f, 0.9f});
  make_text(victory, "VictoryText", {0, 0}, {640, 90}, "Victory!", 56);
  auto objective = dialog(canvas, "ObjectivePanel", "Objective", Tweenbuttons::inGameEndScroller);
  // The text starts empty, and the manager receives this object as objtext below.
  auto objective_text = make_text(objective, "ObjectiveText", {0, 30}, {640, 160}, "", 30);
  make_button(objective, "Okkobj", {0, -150}, {240, 70}, "OK", [manager] {
    if (manager) manager->Okkobj();
  });
  // The controls panel is not in this list and so stays active; a panel added above without being
  // listed here would show from the first frame.
  for (const auto& panel : {pause, complete, failed, victory, objective}) panel->set_active(false);

  manager->touchcontrols = controls;
  manager->pausepanel = pause;
  manager->levevcompletee = complete;
  manager->levelfaile = failed;
  manager->victorylevelcomp = victory;
  manager->ObjMenu = objective;
  manager->objtext = objective_text;
}

// The player is created before both managers because each stores a reference to this same object.
// Its position here is only provisional, as the managers move it when they start.
void build_gameplay_scene() {
  create_object("Gameplayprefab")->add_component<Gameplayprefab>();
  auto player = create_object("Player");
  player->tag = "Player";
  player->transform.local_position = Vec3{0, 1, 0};
  build_my_game_manager(player);
  build_game_manager(player);
}

}  // namespace

// Hands over the name and the builder function; no object is made until that function is called.
SceneEntry gameplay_scene() { return SceneEntry{"gameplay", build_gameplay_scene}; }

}  // namespace fps::app

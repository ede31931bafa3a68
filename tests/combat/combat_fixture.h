#pragma once
// What the combat tests share: the two level managers with their panels, the enemies'
// animation controller, and builders for the player, an enemy and a floor.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/kit_calls.h"
#include "combat/scene_names.h"
#include "game/game_manager.h"
#include "game/my_game_manager.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/fpskit.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "sim/testing.h"

namespace fps::testing {

inline bool shown(const Ref<SceneObject>& object) { return object && object->active_self(); }

inline Ref<SceneObject> make_panel(const std::string& name, bool shown_at_start) {
  Ref<SceneObject> panel = create_object(name);
  panel->set_active(shown_at_start);
  return panel;
}

// A MyGameManager whose current level needs `total` kills, with its panels.
struct KillCountManager {
  explicit KillCountManager(int total) {
    play = make_panel("PlayPanal", true);
    complete = make_panel("Completeedpnl", false);
    failed = make_panel("Failedpnl", false);
    canvas = make_panel("FPSCanvus", true);
    manager = create_object("MyGameManager")->add_component<MyGameManager>();
    manager->PlayPanal = play;
    manager->Completeedpnl = complete;
    manager->Failedpnl = failed;
    manager->FPSCanvus = canvas;
    manager->TotalEnemies = {total};
  }
  Ref<MyGameManager> manager;
  Ref<SceneObject> play, complete, failed, canvas;
};

// A GameManager with its end panels and touch controls.
struct MissionManager {
  MissionManager() {
    touch = make_panel("touchcontrols", true);
    complete = make_panel("levevcompletee", false);
    failed = make_panel("levelfaile", false);
    manager = create_object("GameManager")->add_component<GameManager>();
    manager->touchcontrols = touch;
    manager->levevcompletee = complete;
    manager->levelfaile = failed;
  }
  Ref<GameManager> manager;
  Ref<SceneObject> touch, complete, failed;
};

// The enemies' controller: every state the combat code asks for, no transitions, so the
// state that plays is the one last asked for. "DoFire" fires at 0.25 s of "ShotRifle1".
inline std::shared_ptr<const AnimatorController> enemy_controller() {
  auto controller = std::make_shared<AnimatorController>();
  controller->states = {{"Idle", 1, true, 1, {}},
                        {kRunState, 1, true, 1, {}},
                        {kShootState, 1, true, 1, {{0.25f, kDoFireEvent}}},
                        {kOverIdleState, 1, true, 1, {}},
                        {kCombatIdleState, 1, true, 1, {}}};
  controller->parameters = {{kInShootRange, false}, {kInRange, true}};
  controller->default_state = "Idle";
  return controller;
}

inline Ref<Animator> add_enemy_animator(const Ref<SceneObject>& enemy) {
  Ref<Animator> anim = enemy->add_component<Animator>();
  anim->controller = enemy_controller();
  return anim;
}

// The player body: tag "Player", a character body (radius 0.4, height 1.8, its centre at
// the object's position) and the kit's player with a camera 0.6 above the centre.
struct TestPlayer {
  explicit TestPlayer(Vec3 position = {}) {
    body = create_object("Player");
    body->tag = kPlayerTag;
    body->transform.set_position(position);
    Ref<CharacterBody> capsule = body->add_component<CharacterBody>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    camera = create_object("camera", body);
    camera->transform.local_position = {0, 0.6f, 0};
    player = body->add_component<FpsPlayer>();
    player->camera = camera;
    weapon = body->add_component<FpsWeapon>();
    weapon->fire_interval = 0;
  }
  Ref<SceneObject> body;
  Ref<SceneObject> camera;
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
};

// An enemy body tagged "Enemy1": a capsule (radius 0.4, height 1.8) centred on its position.
inline Ref<SceneObject> make_enemy(const std::string& name, Vec3 position) {
  Ref<SceneObject> enemy = create_object(name);
  enemy->tag = kEnemyTag;
  enemy->transform.set_position(position);
  Ref<CapsuleCollider> capsule = enemy->add_component<CapsuleCollider>();
  capsule->radius = 0.4f;
  capsule->height = 1.8f;
  return enemy;
}

// A static box (a wall or the floor).
inline Ref<SceneObject> make_wall(const std::string& name, Vec3 center, Vec3 size) {
  Ref<SceneObject> wall = create_object(name);
  wall->transform.set_position(center);
  Ref<BoxCollider> box = wall->add_component<BoxCollider>();
  box->size = size;
  box->is_static = true;
  return wall;
}

// A trigger zone of the given size.
inline Ref<SceneObject> make_zone(const std::string& name, Vec3 center, Vec3 size) {
  Ref<SceneObject> zone = create_object(name);
  zone->transform.set_position(center);
  Ref<BoxCollider> box = zone->add_component<BoxCollider>();
  box->size = size;
  box->is_trigger = true;
  return zone;
}

}  // namespace fps::testing

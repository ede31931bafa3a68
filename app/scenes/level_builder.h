#pragma once
// Builds a level's objects from its data: static geometry, the start point, the enemies
// (with their animators, weapons, bullets and wake zones), civilians and the mission box.
// The level root is built inactive; when it is first shown, the navigation mesh is built
// from its static geometry (one mesh serves the game at a time: the level that plays).
//
// Names the scripts and tests rely on: every enemy root is "Enemy" (tag "Enemy1"), every
// civilian "Civilian", the mission box "Box" (tag "box").

#include <memory>
#include <string>

#include "app/scenes/difficulty_curve.h"
#include "app/scenes/level_data.h"
#include "platform/animation.h"
#include "platform/engine.h"

namespace fps::app {

inline constexpr char kEnemyObjectName[] = "Enemy";
inline constexpr char kCivilianObjectName[] = "Civilian";
inline constexpr char kMissionBoxName[] = "Box";

// Player body: feet at the object's origin.
inline constexpr float kBodyHeight = 1.8f;
inline constexpr float kBodyRadius = 0.4f;

// The animator controller of an enemy kind: "Run", "ShotRifle1" (firing "DoFire" at the
// kind's times), "Idle2 0", "CombatIdle"; stationary shooters idle in "Aim" and go to
// "ShotRifle1" once "InShootRange" is set. Beside it each enemy's "Pose" child holds the
// body's pose animator (combat/enemy_pose.h): it flinches on hits, its dead body falls.
std::shared_ptr<const AnimatorController> enemy_controller(const EnemyKind& kind);

struct BuiltLevel {
  Ref<SceneObject> root;   // inactive
  Ref<SceneObject> start;  // the player's start point, a child of the root
  int enemies = 0;
};

// `with_counter`: the enemy container completes the level when it is empty (menu levels).
// `threat`: the level's entry of the difficulty curve (its enemies' reaction, accuracy and
// damage); nullptr keeps the kinds as they stand.
BuiltLevel build_level(const std::string& name, const LevelData& level, const EnemyKinds& kinds,
                       const Ref<SceneObject>& player, bool with_counter, const LevelThreat* threat = nullptr);

// An empty level root with a start point at the origin (a level whose file could not be read).
BuiltLevel build_empty_level(const std::string& name);

}  // namespace fps::app

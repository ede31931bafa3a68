#include "app/scenes/level_builder.h"

#include <map>
#include <vector>

#include "app/scenes/sound_set.h"
#include "combat/active_enemy.h"
#include "combat/bullet_move.h"
#include "combat/civil_controller.h"
#include "combat/dead_body.h"
#include "combat/enemy_aim.h"
#include "combat/enemy_counter_scripts.h"
#include "combat/enemy_follow_script.h"
#include "combat/enemy_health.h"
#include "combat/enemy_pose.h"
#include "combat/fire_handler.h"
#include "combat/firstlevel.h"
#include "combat/idle_shooter_ai.h"
#include "combat/look_at_script.h"
#include "combat/scene_names.h"
#include "platform/audio.h"
#include "platform/fpskit.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace fps::app {
namespace {

constexpr float kIdleCycle = 2;     // seconds of the idle states
const Vec3 kMuzzle{0, 1.4f, 0.7f};  // from the enemy's feet, in its own axes
constexpr float kBulletRadius = 0.1f;
constexpr float kCivilianCatchRadius = 1.2f;  // the player this near stops the civilian

// Builds the navigation mesh of a level from its static geometry when it is shown. The
// boxes come from the level's data: when the root goes live its colliders have not all
// joined the physics world yet.
class LevelNavMesh : public Component {
 public:
  std::vector<NavBox> boxes;

 protected:
  void on_enabled() override {
    Result<NavMeshInfo> mesh = build_navmesh(boxes);
    if (!mesh) log("level " + object().name + ": no navigation mesh: " + mesh.error());
  }
};

// The player catching up with a civilian stops it: the way a level with a civilian is
// saved before the civilian reaches its goal.
class CivilianCatch : public Component {
 public:
  Ref<CivilController> civilian;

 protected:
  void on_trigger_enter(SceneObject& other) override {
    if (other.tag != kPlayerTag || !civilian || !civilian->enabled()) return;
    civilian->MoveTowords = false;
    civilian->set_enabled(false);
    log("civilian: stopped");
  }
};

Ref<SceneObject> child(const Ref<SceneObject>& parent, const std::string& name, Vec3 at, float yaw = 0) {
  auto object = create_object(name, parent);
  object->transform.local_position = at;
  object->transform.local_rotation = Quat::euler(0, yaw, 0);
  return object;
}

const char* box_name(LevelBox::Use use) {
  switch (use) {
    case LevelBox::Use::Floor: return "Floor";
    case LevelBox::Use::Wall: return "Wall";
    case LevelBox::Use::Cover: return "Cover";
  }
  return "Floor";
}

// The dead body falls as it is shown (its pose animator starts there) and then lies. The
// fall runs in real time: the last kill of a level freezes the game in the same frame.
Template dead_body_template() {
  return Template{"DeadEnemy", [](SceneObject& root) {
                    root.add_component<DeadBody>();
                    auto fall = root.add_component<Animator>();
                    fall->controller = pose_controller(kFallPose);
                    fall->update_mode = Animator::UpdateMode::UnscaledTime;
                    // Made hidden when its enemy starts, so it sounds when it is shown: at the death.
                    auto sound = root.add_component<AudioSource>();
                    sound->clip = game_sound("death");
                    sound->play_on_start = true;
                  }};
}

void add_trigger_box(const Ref<SceneObject>& object, Vec3 size) {
  auto trigger = object->add_component<BoxCollider>();
  trigger->size = size;
  trigger->is_trigger = true;
}

struct EnemyParts {
  Ref<SceneObject> enemies;  // the container
  Ref<SceneObject> zones;
  Ref<SceneObject> bullets;
};

void build_enemy(const LevelEnemy& data, const EnemyKind& kind,
                 const std::shared_ptr<const AnimatorController>& controller, const EnemyParts& parts,
                 const Ref<SceneObject>& player, const LevelThreat& threat) {
  auto enemy = child(parts.enemies, kEnemyObjectName, data.position, data.yaw);
  enemy->tag = kEnemyTag;
  auto body = enemy->add_component<CapsuleCollider>();
  body->radius = kBodyRadius;
  body->height = kBodyHeight;
  body->center = Vec3{0, kBodyHeight / 2, 0};

  auto anim = enemy->add_component<Animator>();
  anim->controller = controller;
  if (kind.behaviour == EnemyKind::Behaviour::Pursuer) {
    auto agent = enemy->add_component<NavAgent>();
    agent->speed = kind.speed;
    agent->radius = kBodyRadius;
    agent->height = kBodyHeight;
    agent->update_rotation = false;  // LookAtScript keeps it facing the player
    auto follow = enemy->add_component<EnemyFollowScript>();
    follow->range = kind.range;
    follow->Player = player;
  } else {
    auto shooter = enemy->add_component<IdleShooterAI>();
    shooter->ERange = kind.range;
    shooter->Player = player;
  }
  enemy->add_component<LookAtScript>()->Player = player;
  auto health = enemy->add_component<EnemyHealth>();
  health->Health = kind.health;
  health->deadEnemty = dead_body_template();
  auto pose = child(enemy, kPoseObjectName, {})->add_component<Animator>();
  pose->controller = pose_controller(kStandPose);
  auto flinch = enemy->add_component<EnemyPose>();
  flinch->health = health;
  flinch->pose = pose;

  auto muzzle = child(enemy, "RayOrigin", kMuzzle);
  auto flash = child(muzzle, "MuzzleFlash", {});
  flash->set_active(false);
  auto fire = enemy->add_component<FireHandler>();
  fire->Player = player;
  fire->DamageAmount = threat.damage_of(kind.damage);
  fire->RayOrigin = muzzle;
  fire->MuzzleFlesh = flash;
  auto sound = enemy->add_component<AudioSource>();
  sound->clip = game_sound("rifle");
  fire->Fire = sound;
  // Bullets fly in world space, so they hang under the level rather than the enemy.
  for (int slot = 0; slot < FireHandler::kBulletSlots; ++slot) {
    auto bullet = child(parts.bullets, "Bullet", data.position + kMuzzle);
    auto collider = bullet->add_component<SphereCollider>();
    collider->radius = kBulletRadius;
    collider->is_trigger = true;
    auto move = bullet->add_component<BulletMove>();
    move->Player1 = player;
    move->bulletSpeed = kind.bullet_speed;
    bullet->set_active(false);  // FireHandler shows a slot when it fires it
    fire->Bullets.push_back(bullet);
  }
  // The shooting state's shots go through the level's aim: held back, aimed or wide.
  auto aim = enemy->add_component<EnemyAim>();
  aim->anim = anim;
  aim->weapon = fire;
  aim->reaction = threat.reaction;
  aim->accuracy = threat.accuracy;
  Ref<EnemyAim> trigger = aim;
  anim->on_event(kDoFireEvent, [trigger] {
    if (trigger) trigger->pull_trigger();
  });

  if (data.wake_zone) {
    auto zone = child(parts.zones, "WakeZone", data.wake_zone->center);
    add_trigger_box(zone, data.wake_zone->size);
    zone->add_component<ActiveEnemy>()->Enemy = enemy;
    enemy->set_active(false);
  }
}

void build_civilian(const LevelCivilian& data, const Ref<SceneObject>& root) {
  auto goal = child(root, "CivilianGoal", data.goal);
  auto figure = child(root, kCivilianObjectName, data.position);
  auto body = figure->add_component<CapsuleCollider>();
  body->radius = kBodyRadius;
  body->height = kBodyHeight;
  body->center = Vec3{0, kBodyHeight / 2, 0};
  auto walk = figure->add_component<CivilController>();
  walk->speed = data.speed;
  walk->Distance = data.distance;
  walk->MoveToW = goal;
  auto catcher = child(figure, "CatchZone", Vec3{0, kBodyHeight / 2, 0});
  auto reach = catcher->add_component<SphereCollider>();
  reach->radius = kCivilianCatchRadius;
  reach->is_trigger = true;
  catcher->add_component<CivilianCatch>()->civilian = walk;
}

void build_mission_box(const LevelMissionBox& data, const Ref<SceneObject>& root) {
  auto box = child(root, kMissionBoxName, data.position);
  box->tag = kBoxTag;
  box->add_component<PushableBody>()->size = Vec3{data.size, data.size, data.size};
  auto zone = child(root, "BoxZone", data.zone.center);
  add_trigger_box(zone, data.zone.size);
  zone->add_component<firstlevel>();
}

}  // namespace

std::shared_ptr<const AnimatorController> enemy_controller(const EnemyKind& kind) {
  auto controller = std::make_shared<AnimatorController>();
  AnimatorState shoot{kShootState, kind.shot_cycle, true, 1, {}};
  for (float at : kind.fire_at) shoot.events.push_back(AnimationEvent{at, kDoFireEvent});
  controller->states = {
      AnimatorState{kRunState, kind.run_cycle, true, 1, {}},
      shoot,
      AnimatorState{kOverIdleState, kIdleCycle, true, 1, {}},
      AnimatorState{kCombatIdleState, kIdleCycle, true, 1, {}},
  };
  controller->parameters = {AnimatorParameter{kInShootRange, false}, AnimatorParameter{kInRange, false}};
  if (kind.behaviour == EnemyKind::Behaviour::Pursuer) {
    // The pursuer's script plays its states itself.
    controller->default_state = kRunState;
  } else {
    // A stationary shooter aims until the player comes into range, then shoots for good.
    controller->states.push_back(AnimatorState{"Aim", kIdleCycle, true, 1, {}});
    controller->default_state = "Aim";
    controller->transitions = {AnimatorTransition{"Aim", kShootState, kInShootRange, true}};
  }
  return controller;
}

BuiltLevel build_empty_level(const std::string& name) {
  BuiltLevel built;
  built.root = create_object(name);
  built.start = child(built.root, name + "Start", {});
  built.root->set_active(false);
  return built;
}

BuiltLevel build_level(const std::string& name, const LevelData& level, const EnemyKinds& kinds,
                       const Ref<SceneObject>& player, bool with_counter, const LevelThreat* threat) {
  BuiltLevel built;
  built.root = create_object(name);
  auto navmesh = built.root->add_component<LevelNavMesh>();
  built.start = child(built.root, name + "Start", level.start, level.start_yaw);

  auto geometry = child(built.root, "Geometry", {});
  for (const LevelBox& box : level.boxes) {
    auto solid = child(geometry, box_name(box.use), box.center, box.yaw);
    auto collider = solid->add_component<BoxCollider>();
    collider->size = box.size;
    collider->is_static = true;
    navmesh->boxes.push_back(NavBox{box.center, box.size, Quat::euler(0, box.yaw, 0)});
  }

  if (!level.enemies.empty()) {
    EnemyParts parts;
    parts.enemies = child(built.root, "Enemies", {});
    if (with_counter) parts.enemies->add_component<EnemyCounterScripts>();
    parts.zones = child(built.root, "WakeZones", {});
    parts.bullets = child(built.root, "EnemyBullets", {});
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
    for (const LevelEnemy& enemy : level.enemies) {
      const EnemyKind& kind = kinds.at(enemy.kind);  // the parser checked the kind
      auto& controller = controllers[enemy.kind];
      if (!controller) controller = enemy_controller(kind);
      build_enemy(enemy, kind, controller, parts, player, threat ? *threat : LevelThreat{});
      ++built.enemies;
    }
  }
  for (const LevelCivilian& civilian : level.civilians) build_civilian(civilian, built.root);
  if (level.mission_box) build_mission_box(*level.mission_box, built.root);

  built.root->set_active(false);
  return built;
}

}  // namespace fps::app

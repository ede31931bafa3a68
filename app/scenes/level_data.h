#pragma once
// What a level file holds (assets/levels/README.md has the format): the level's static
// geometry, the player's start, the enemies and the kinds they are of, civilians, the
// mission box, for kill-count levels the number of kills that wins, and the objective
// shown to the player when the level starts.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace fps::app {

// How an enemy of a kind behaves, its animator's timing and its weapon.
struct EnemyKind {
  enum class Behaviour { Pursuer, Shooter };
  std::string name;
  Behaviour behaviour = Behaviour::Pursuer;
  float range = 10;                  // world units: shooting range
  float speed = 3.5f;                // world units per second: running speed (pursuers)
  int health = 40;                   // hit points; each hit takes 10
  int damage = 5;                    // damage to the player per shot that lands
  float bullet_speed = 0.5f;         // world units per frame of the visible bullets
  float shot_cycle = 1;              // seconds of one loop of the shooting state
  std::vector<float> fire_at{0.3f};  // seconds into that loop at which a shot fires
  float run_cycle = 0.8f;            // seconds of one loop of the running state
};

using EnemyKinds = std::map<std::string, EnemyKind>;

// A box of static geometry; centre and full edge lengths in world units, turned by yaw.
struct LevelBox {
  enum class Use { Floor, Wall, Cover };
  Use use = Use::Floor;
  Vec3 center;
  Vec3 size = Vec3::one();
  float yaw = 0;  // degrees about the vertical axis
  int line = 0;
};

// An axis-aligned trigger zone: centre and full edge lengths.
struct LevelZone {
  Vec3 center;
  Vec3 size = Vec3::one();
};

struct LevelEnemy {
  std::string kind;
  Vec3 position;  // where it stands (its feet)
  float yaw = 0;
  std::optional<LevelZone> wake_zone;  // set: dormant until the player walks into it
  int line = 0;
};

struct LevelCivilian {
  Vec3 position;
  Vec3 goal;
  float speed = 1.5f;  // world units per second
  int distance = 1;    // arriving this near the goal fails the level
  int line = 0;
};

struct LevelMissionBox {
  Vec3 position;   // the box's centre
  float size = 1;  // edge length of the (cubic) box
  LevelZone zone;  // pushing the box in here wins the level
  int line = 0;
};

struct LevelData {
  std::string source;  // the file it came from, for messages
  Vec3 start;          // where the player stands (its feet)
  float start_yaw = 0;
  std::vector<LevelBox> boxes;
  std::vector<LevelEnemy> enemies;
  std::vector<LevelCivilian> civilians;
  std::optional<LevelMissionBox> mission_box;
  std::optional<int> kills;  // kill-count levels: the kills that win
  std::string objective;     // what wins the level, in the player's words; empty: none given
};

}  // namespace fps::app

#pragma once
// BulletCollisionWorld: the 3D colliders in Bullet's collision world (no dynamics: our
// bodies move by sweeps). The only file that sees Bullet is physics_bullet.cpp; everything
// here speaks our types. Objects are named by the slot the physics world gave them.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"

namespace fps {

// Where a 3D collider stands: the world centre and rotation of its shape, and the shape
// with the object's scale applied.
struct Placement3D {
  Vec3 position;
  Quat rotation;
  ColliderShape shape;
};

class BulletCollisionWorld {
 public:
  // Whether the object of a slot takes part in a query.
  using Filter = std::function<bool(int slot)>;

  struct Hit {
    int slot = -1;
    Vec3 point;
    Vec3 normal;
    float fraction = 0;  // of the way from the start to the end
  };
  struct Penetration {
    int slot = -1;
    Vec3 push;  // how to move the queried object to stand clear of this one
  };

  BulletCollisionWorld();
  ~BulletCollisionWorld();
  BulletCollisionWorld(const BulletCollisionWorld&) = delete;
  BulletCollisionWorld& operator=(const BulletCollisionWorld&) = delete;

  // Adds a collider. Contacts are looked for only between a trigger and another object,
  // never between two static ones; queries see all. Returns its id here.
  int add(int slot, const Placement3D& placement, bool is_static, bool is_trigger);
  void remove(int id);
  void move(int id, Vec3 position, Quat rotation);
  void reshape(int id, const ColliderShape& shape);

  // The nearest object along the segment that the filter lets through.
  std::optional<Hit> ray_test(Vec3 from, Vec3 to, const Filter& filter) const;
  // Sweeps object `id`'s own shape, without turning it, from where it stands to `to`.
  std::optional<Hit> sweep(int id, Vec3 to, const Filter& filter) const;
  // The objects that object `id` overlaps now, with the way out of each.
  std::vector<Penetration> penetrations(int id, const Filter& filter);
  // Every pair of slots whose shapes overlap now (each pair once, lower slot first).
  void overlapping_pairs(std::vector<std::pair<int, int>>& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;  // made with the first object
};

}  // namespace fps

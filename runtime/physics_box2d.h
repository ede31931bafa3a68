#pragma once
// Box2dShapes: the 2D colliders as Box2D shapes in a Box2D tree of bounds. The only file
// that sees Box2D is physics_box2d.cpp. Objects are named by the slot the physics world
// gave them.

#include <memory>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"

namespace fps {

// Where a 2D collider stands: its world centre in the x-y plane, its turn about z, and the
// shape with the object's scale applied.
struct Placement2D {
  Vec2 position;
  float angle = 0;  // radians, counter-clockwise
  ColliderShape shape;
};

class Box2dShapes {
 public:
  Box2dShapes();
  ~Box2dShapes();
  Box2dShapes(const Box2dShapes&) = delete;
  Box2dShapes& operator=(const Box2dShapes&) = delete;

  int add(int slot, const Placement2D& placement);
  void remove(int id);
  void place(int id, const Placement2D& placement);

  // Every pair of slots whose shapes overlap now (each pair once, lower slot first).
  void overlapping_pairs(std::vector<std::pair<int, int>>& out) const;
  // The slots whose shapes hold this point.
  void at_point(Vec2 point, std::vector<int>& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fps

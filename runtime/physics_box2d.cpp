// The 2D colliders as Box2D shapes. No Box2D world: the arcade's objects are moved by
// their components, so only the shapes, their bounds tree and the overlap tests are used.

#include "runtime/physics_box2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

namespace fps {
namespace {

// Each collider has a record in a vector indexed by id and a leaf in the bounds tree that carries
// the same id. Adding, placing and removing keep the two in step. The queries let the tree propose
// candidates by bounds, then test the exact shapes, and they answer in slots rather than ids.
constexpr float kSmallest = 1e-3f;  // world units: a shape never collapses to nothing

struct Shape {
  bool used = false;
  int slot = -1;
  bool circle = false;
  b2CircleShape circle_shape;
  b2PolygonShape box_shape;
  b2Transform transform{b2Vec2(0, 0), b2Rot(0)};
  int proxy = -1;

  const b2Shape& shape() const {
    if (circle) return circle_shape;
    return box_shape;
  }
  b2AABB bounds() const {
    b2AABB aabb;
    shape().ComputeAABB(&aabb, transform, 0);
    return aabb;
  }
};

void set_shape(Shape& s, const Placement2D& placement) {
  s.circle = placement.shape.kind == ColliderShape::Kind::Circle2D;
  if (s.circle) {
    s.circle_shape.m_p.SetZero();
    s.circle_shape.m_radius = std::max(placement.shape.radius, kSmallest);
  } else {
    // SetAsBox takes half extents: a size of 4 by 2 gives 2 and 1, and a size of 0 gives 0.001.
    s.box_shape.SetAsBox(std::max(placement.shape.size.x / 2, kSmallest),
                         std::max(placement.shape.size.y / 2, kSmallest));
  }
  s.transform.Set(b2Vec2(placement.position.x, placement.position.y), placement.angle);
}

}  // namespace

struct Box2dShapes::Impl {
  b2DynamicTree tree;
  std::vector<Shape> shapes;  // by id
  std::vector<int> free_ids;
};

Box2dShapes::Box2dShapes() : impl_(std::make_unique<Impl>()) {}
Box2dShapes::~Box2dShapes() = default;

int Box2dShapes::add(int slot, const Placement2D& placement) {
  int id;
  // The id freed last is reused first: after removing 1 and then 3, the next add returns 3.
  if (!impl_->free_ids.empty()) {
    id = impl_->free_ids.back();
    impl_->free_ids.pop_back();
  } else {
    id = static_cast<int>(impl_->shapes.size());
    impl_->shapes.emplace_back();
  }
  Shape& s = impl_->shapes[static_cast<std::size_t>(id)];
  s.used = true;
  s.slot = slot;
  set_shape(s, placement);
  s.proxy = impl_->tree.CreateProxy(s.bounds(), reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
  return id;
}

void Box2dShapes::remove(int id) {
  Shape& s = impl_->shapes.at(static_cast<std::size_t>(id));
  // A second removal must stop here, or the id would enter free_ids twice and two colliders would
  // share one record.
  if (!s.used) return;
  impl_->tree.DestroyProxy(s.proxy);
  s.used = false;
  s.slot = -1;
  s.proxy = -1;
  impl_->free_ids.push_back(id);
}

void Box2dShapes::place(int id, const Placement2D& placement) {
  Shape& s = impl_->shapes.at(static_cast<std::size_t>(id));
  // Read before set_shape overwrites the transform; the tree uses the displacement to stretch the
  // leaf's bounds ahead of the motion.
  b2Vec2 before = s.transform.p;
  set_shape(s, placement);
  impl_->tree.MoveProxy(s.proxy, s.bounds(), s.transform.p - before);
}

namespace {

// Collects the ids whose fattened bounds overlap a box.
struct Collect {
  const b2DynamicTree* tree;
  std::vector<int>* ids;
  bool QueryCallback(int proxy) {
    ids->push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(tree->GetUserData(proxy))));
    return true;
  }
};

}  // namespace

void Box2dShapes::overlapping_pairs(std::vector<std::pair<int, int>>& out) const {
  out.clear();
  std::vector<int> near;
  Collect collect{&impl_->tree, &near};
  for (std::size_t i = 0; i < impl_->shapes.size(); ++i) {
    const Shape& a = impl_->shapes[i];
    if (!a.used) continue;
    near.clear();
    // Exact bounds suffice for the query, since the leaves' fattened bounds contain the exact ones
    // of their shapes.
    impl_->tree.Query(&collect, a.bounds());
    for (int j : near) {
      // Also skips the shape itself. Ids 2 and 5 are tested when i is 2 and skipped when i is 5.
      if (static_cast<std::size_t>(j) <= i) continue;  // each pair once
      const Shape& b = impl_->shapes[static_cast<std::size_t>(j)];
      if (!b2TestOverlap(&a.shape(), 0, &b.shape(), 0, a.transform, b.transform)) continue;
      // Ids and slots can be ordered differently, so the lower slot is picked here.
      out.emplace_back(std::min(a.slot, b.slot), std::max(a.slot, b.slot));
    }
  }
}

void Box2dShapes::at_point(Vec2 point, std::vector<int>& out) const {
  out.clear();
  std::vector<int> near;
  Collect collect{&impl_->tree, &near};
  b2Vec2 p(point.x, point.y);
  b2AABB box;
  box.lowerBound = p;
  box.upperBound = p;
  impl_->tree.Query(&collect, box);
  for (int id : near) {
    const Shape& s = impl_->shapes[static_cast<std::size_t>(id)];
    // Bounds are larger than the shape: a box turned by 45 degrees leaves their corners empty.
    if (s.shape().TestPoint(s.transform, p)) out.push_back(s.slot);
  }
}

}  // namespace fps

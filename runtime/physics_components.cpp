// The components and free functions of platform/physics.h, on the running runtime's
// physics world.

#include <algorithm>
#include <cmath>

#include "platform/physics.h"
#include "runtime/physics_world.h"
#include "runtime/runtime.h"
#include "runtime/ui_system.h"
#include "runtime/world.h"

namespace fps {

// Connects colliders, bodies and scene queries to the physics world of the current runtime, which
// must exist by then. A collider joins that world when enabled and leaves when disabled; in
// between, the world reads its scaled shape, centre and rotation through pose_of. Body moves and
// ray casts are passed on, and a character keeps the flags of its last move. The tap helpers lead
// from an object to a screen point and back.
PhysicsWorld& current_physics() { return Runtime::current()->physics(); }

bool Collider::is_2d() const {
  auto kind = shape().kind;
  return kind == ColliderShape::Kind::Box2D || kind == ColliderShape::Kind::Circle2D;
}

Vec3 Collider::world_center() const { return transform().transform_point(center); }

namespace {

Vec3 times(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// A shape with a world scale applied (sizes by the magnitude of each axis).
ColliderShape scaled_shape(ColliderShape world, Vec3 scale) {
  // A mirrored axis keeps its size: a scale of -2 counts as 2.
  Vec3 s{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
  world.size = times(world.size, s);
  switch (world.kind) {
    // A sphere stays round, so its largest axis decides: radius 0.5 under (2, 1, 3) becomes 1.5.
    case ColliderShape::Kind::Sphere: world.radius *= std::max({s.x, s.y, s.z}); break;
    case ColliderShape::Kind::Capsule:
      world.radius *= std::max(s.x, s.z);
      world.height *= s.y;
      break;
    case ColliderShape::Kind::Circle2D: world.radius *= std::max(s.x, s.y); break;
    default: break;
  }
  return world;
}

}  // namespace

ColliderShape Collider::world_shape() const {
  Vec3 scale = object().transform.local_scale;
  // Scales multiply axis by axis, whatever the rotations between parents; pose_of must do the
  // same.
  for (Ref<SceneObject> p = object().parent(); p; p = p->parent()) scale = times(scale, p->transform.local_scale);
  return scaled_shape(shape(), scale);
}

ColliderPose pose_of(const Collider& collider) {
  // The object and its parents, read once: the same sums in the same order as
  // world_shape(), world_center() and Transform::rotation(), without a walk for each.
  constexpr int kDeepest = 32;
  const Transform* chain[kDeepest] = {};
  int count = 0;
  for (const SceneObject* o = &collider.object(); o != nullptr; o = World::parent_of(*o)) {
    // The array holds 32 objects, so only a 33rd leads here.
    if (count == kDeepest) {  // deeper than any level: the walks one by one
      return {collider.world_shape(), collider.world_center(), collider.object().transform.rotation()};
    }
    chain[count++] = &o->transform;
  }
  Vec3 scale = chain[0]->local_scale;
  Vec3 position = collider.center;
  for (int i = 0; i < count; ++i) {
    const Transform& t = *chain[i];
    if (i > 0) scale = times(scale, t.local_scale);
    // Carries the point from one object's space into its parent's, so this runs from the child up.
    // Centre (1, 0, 0) under scale 2 and position (5, 0, 0), unturned, gives (7, 0, 0).
    position = t.local_position + t.local_rotation * times(position, t.local_scale);
  }
  Quat rotation = chain[count - 1]->local_rotation;
  // Rotations do not commute: the topmost parent stands leftmost, so this runs from the top down.
  for (int i = count - 2; i >= 0; --i) rotation = rotation * chain[i]->local_rotation;
  return {scaled_shape(collider.shape(), scale), position, rotation};
}

// Adding twice or removing one that has not joined does nothing, since the world goes by the
// collider's slot.
void Collider::on_enabled() { current_physics().add(*this); }
void Collider::on_disabled() { current_physics().remove(*this); }

Vec3 CharacterBody::move(Vec3 delta) {
  auto result = current_physics().move_body(*this, delta, true, step_offset, slope_limit);
  grounded_ = result.grounded;
  hit_wall_ = result.hit_wall;
  // The way really covered, including any push out of an overlap, so it can differ from delta.
  return result.moved;
}

// Does not push in turn, so a box shoved by a character cannot set off a chain of boxes. The 45
// only sorts ground from wall, which is dropped here.
Vec3 PushableBody::move(Vec3 delta) { return current_physics().move_body(*this, delta, false, 0, 45).moved; }

std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance) {
  // Hits 3D colliders that are not triggers and do not hold the origin; a zero, negative or NaN
  // distance finds nothing.
  return current_physics().ray_cast(origin, direction, max_distance);
}

// The live camera of greatest depth; on a tie, the one that became live last.
Ref<Camera> scene_camera() { return current_physics().scene_camera(); }

std::optional<ScreenPoint> screen_point_of(Vec3 world_point) {
  Ref<Camera> camera = scene_camera();
  if (!camera) return std::nullopt;
  auto point = camera->world_to_screen_point(world_point);
  if (!point) return std::nullopt;
  const UiSystem& ui = current_ui();
  // The edges count as on screen: with a width of 800, x = 800 passes.
  if (point->x < 0 || point->y < 0 || point->x > static_cast<float>(ui.screen_width()) ||
      point->y > static_cast<float>(ui.screen_height())) {
    return std::nullopt;
  }
  return point;
}

namespace {

// The first live collider of an object, else of its children, depth first.
const Collider* first_live_collider(const SceneObject& object) {
  for (const auto& c : object.components()) {
    auto* collider = dynamic_cast<const Collider*>(c.get());
    if (collider != nullptr && collider->is_active_and_enabled()) return collider;
  }
  for (int i = 0; i < object.child_count(); ++i) {
    if (Ref<SceneObject> child = object.child(i)) {
      if (const Collider* found = first_live_collider(*child)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<ScreenPoint> tap_point_for(const SceneObject& object) {
  // Only this collider is tried: if its centre is off screen the result is empty, even when
  // another is in view.
  const Collider* collider = first_live_collider(object);
  if (collider == nullptr) return std::nullopt;
  Vec3 centre = collider->world_center();
  if (collider->is_2d()) centre.z = 0;  // taps meet 2D colliders on the plane z = 0
  return screen_point_of(centre);
}
// Unlike ray_cast, this finds triggers and 2D colliders too; the nearer hit wins, the 3D one on a
// tie.
Ref<SceneObject> object_at_screen_point(ScreenPoint pixels) { return current_physics().object_at(pixels); }

}  // namespace fps

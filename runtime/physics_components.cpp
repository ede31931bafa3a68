// The components and free functions of platform/physics.h, on the running runtime's
// physics world.

#include "platform/physics.h"
#include "runtime/physics_world.h"
#include "runtime/runtime.h"

namespace fps {

PhysicsWorld& current_physics() { return Runtime::current()->physics(); }

bool Collider::is_2d() const {
  auto kind = shape().kind;
  return kind == ColliderShape::Kind::Box2D || kind == ColliderShape::Kind::Circle2D;
}

Vec3 Collider::world_center() const { return transform().transform_point(center); }

void Collider::on_enabled() { current_physics().add(*this); }
void Collider::on_disabled() { current_physics().remove(*this); }

Vec3 CharacterBody::move(Vec3 delta) {
  auto result = current_physics().move_body(*this, delta, true, step_offset, slope_limit);
  grounded_ = result.grounded;
  hit_wall_ = result.hit_wall;
  return result.moved;
}

Vec3 PushableBody::move(Vec3 delta) { return current_physics().move_body(*this, delta, false, 0, 45).moved; }

std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance) {
  return current_physics().ray_cast(origin, direction, max_distance);
}

Ref<Camera> scene_camera() { return current_physics().scene_camera(); }

std::optional<ScreenPoint> screen_point_of(Vec3) { return std::nullopt; }
std::optional<ScreenPoint> tap_point_for(const SceneObject&) { return std::nullopt; }
Ref<SceneObject> object_at_screen_point(ScreenPoint pixels) { return current_physics().object_at(pixels); }

}  // namespace fps

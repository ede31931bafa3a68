/*
 * Converts points, positions and rotations between an object's local space and the world. Only
 * local values are stored; world values are worked out by recursing up the parents without a
 * cache, so a parent's change shows at once and the cost grows with depth. The setters convert
 * back through the parent and write local values only.
 */
#include <algorithm>

#include "platform/engine.h"

namespace fps {
namespace {

Vec3 scaled(Vec3 v, Vec3 scale) { return {v.x * scale.x, v.y * scale.y, v.z * scale.z}; }

// A scale near zero has no usable inverse; 0 flattens that axis instead of spreading infinities or
// NaN.
float safe_inverse(float s) { return std::abs(s) < 1e-12f ? 0.0f : 1.0f / s; }

Vec3 unscaled(Vec3 v, Vec3 scale) {
  return {v.x * safe_inverse(scale.x), v.y * safe_inverse(scale.y), v.z * safe_inverse(scale.z)};
}

}  // namespace

const Transform* Transform::parent_transform(const SceneObject& owner) {
  return owner.parent_ != nullptr ? &owner.parent_->transform : nullptr;
}

Vec3 Transform::transform_point(Vec3 local_point) const {
  // Scale, then rotate, then offset; the inverse undoes these in reverse order. Unrotated, x = 1
  // with scale 2 and position 3 gives 5 in the parent.
  Vec3 in_parent = local_position + local_rotation * scaled(local_point, local_scale);
  const Transform* parent = parent_transform(*owner_);
  return parent != nullptr ? parent->transform_point(in_parent) : in_parent;
}

Vec3 Transform::inverse_transform_point(Vec3 world_point) const {
  const Transform* parent = parent_transform(*owner_);
  Vec3 in_parent = parent != nullptr ? parent->inverse_transform_point(world_point) : world_point;
  return unscaled(local_rotation.inverse() * (in_parent - local_position), local_scale);
}

Vec3 Transform::position() const {
  const Transform* parent = parent_transform(*owner_);
  return parent != nullptr ? parent->transform_point(local_position) : local_position;
}

void Transform::set_position(Vec3 world_position) {
  const Transform* parent = parent_transform(*owner_);
  local_position = parent != nullptr ? parent->inverse_transform_point(world_position) : world_position;
}

Quat Transform::rotation() const {
  const Transform* parent = parent_transform(*owner_);
  return parent != nullptr ? parent->rotation() * local_rotation : local_rotation;
}

void Transform::set_rotation(Quat world_rotation) {
  const Transform* parent = parent_transform(*owner_);
  // World rotation is parent * local, so the parent's inverse has to stand on the left.
  local_rotation = parent != nullptr ? parent->rotation().inverse() * world_rotation : world_rotation;
}

void Transform::translate(Vec3 delta, Space space) {
  Vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
  set_position(position() + world_delta);
}

void Transform::rotate(Vec3 euler_degrees) { local_rotation = local_rotation * Quat::euler(euler_degrees); }

void Transform::look_at(Vec3 world_point, Vec3 world_up) {
  Vec3 direction = world_point - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (direction.length() < 1e-6f) return;
  set_rotation(Quat::look_rotation(direction, world_up));
}

}  // namespace fps

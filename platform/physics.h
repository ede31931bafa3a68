#pragma once
// Physics: colliders (3D and 2D), triggers, the player's character body, the pushable box,
// ray casts, the scene camera and taps on colliders.
//
// When things happen (runtime/README.md has the whole frame):
// - A collider takes part while it is live (enabled, on an active object): it joins when it
//   becomes live and leaves when it stops (disabled, hidden, destroyed).
// - Colliders follow their object's world transform. The physics step (phase (d)) and each
//   ray cast read where the objects stand now, so a move made in on_frame is seen by a ray
//   cast later in the same frame. Colliders marked `is_static` are read only in the physics
//   step: they are the level's walls and floors, which do not move.
// - Trigger contacts: in the physics step, only while game time runs (time scale above 0).
//   A pair touches when at least one of the two is a trigger and not both are static; an
//   object never touches its own parent chain (its own parts, what it carries). When a pair
//   begins to touch, both objects hear it: on_trigger_enter(other) on every live component
//   of each. Overlaps that begin while time is frozen are reported when it runs again;
//   leaving has no callback. An object marked for destruction gets no more contacts or taps.
// - Taps: in the physics step, every frame (also while the time scale is 0). Each tap that
//   landed on no UI button becomes a ray through the scene camera; the nearest collider it
//   meets (triggers included) gets on_tap() on every live component of its object.
// 3D colliders live in Bullet's collision world, 2D ones (in the x-y plane) in Box2D's
// shapes; neither library shows through this header.

#include <limits>
#include <optional>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/math.h"

namespace fps {

class PhysicsWorld;  // the runtime's side

// What a collider is, in world units with its object's scale applied.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Box2D, Circle2D };
  Kind kind = Kind::Box;
  Vec3 size = Vec3::one();  // Box: full edge lengths; Box2D: x and y
  float radius = 0.5f;      // Sphere, Capsule, Circle2D
  float height = 2;         // Capsule: along the object's y axis, caps included
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// Base of every collider. Changing a field (or a shape's size) takes effect at the next
// physics step or query.
class Collider : public Component {
 public:
  bool is_trigger = false;  // reports contacts, blocks nothing: rays and bodies pass through
  // Level geometry that never moves (walls, floors): read in the physics step only, never
  // touches another static collider, and what navigation meshes are built from.
  bool is_static = false;
  Vec3 center;  // offset from the object's position, in its own (scaled) axes; 2D: x and y

  // The shape in the collider's own units (before the object's scale).
  virtual ColliderShape shape() const = 0;
  bool is_2d() const;
  // The shape in world units, with the object's scale (through its parents) applied.
  ColliderShape world_shape() const;
  // The collider's centre in world space.
  Vec3 world_center() const;

 protected:
  // Joining and leaving the physics world; not to be overridden.
  void on_enabled() final;
  void on_disabled() final;

 private:
  friend class PhysicsWorld;
  int slot_ = -1;  // the physics world's handle while live, -1 otherwise
};

class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();  // edge lengths
  ColliderShape shape() const override { return {ColliderShape::Kind::Box, size, 0, 0}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return {ColliderShape::Kind::Sphere, {}, radius, 0}; }
};

// Upright along the object's y axis; `height` includes both caps (at least 2 * radius).
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  ColliderShape shape() const override { return {ColliderShape::Kind::Capsule, {}, radius, height}; }
};

// 2D colliders lie in the x-y plane; the object's z is ignored. They touch only other 2D
// colliders and are not met by 3D ray casts; taps reach them where the tap's ray crosses z = 0.
class BoxCollider2D : public Collider {
 public:
  Vec2 size{1, 1};
  ColliderShape shape() const override { return {ColliderShape::Kind::Box2D, {size.x, size.y, 0}, 0, 0}; }
};

class CircleCollider2D : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return {ColliderShape::Kind::Circle2D, {}, radius, 0}; }
};

// The player's body: a capsule collider that moves only through move(), which slides it
// along the solid colliders in its way (walls, floors, other bodies) instead of passing
// through them. It is a collider like any other for rays, triggers and taps.
class CharacterBody : public CapsuleCollider {
 public:
  // Height in world units of a ledge the body would climb. Not applied yet: the body
  // climbs ramps (by sliding up them), not steps.
  float step_offset = 0.3f;
  // Surfaces steeper than this (degrees from flat) count as walls, not ground.
  float slope_limit = 45;

  // Moves by `delta` (world units, world axes) as far as the solid colliders allow,
  // sliding along what it meets; pushes a PushableBody it walks into. Moves the object's
  // transform and returns the movement made. Triggers do not block. A delta that is not a
  // finite distance (NaN, infinite, or taking the body past the largest float) moves
  // nothing; the first such move of a body logs "physics: <name> not moved: the move is
  // not a finite distance".
  Vec3 move(Vec3 delta);
  // The last move ended standing on ground (a surface within slope_limit below).
  bool grounded() const { return grounded_; }
  // The last move met a wall (or a box it could not push far enough).
  bool hit_wall() const { return hit_wall_; }

 private:
  bool grounded_ = false;
  bool hit_wall_ = false;
};

// A box the character body pushes (the mission "box"): a character walking into it moves
// it by the push, sliding along the solid colliders it meets. It does not fall or tumble.
class PushableBody : public BoxCollider {
 public:
  // Moves by `delta` (world units, world axes) as far as the solid colliders allow,
  // sliding along them; moves the object's transform and returns the movement made.
  Vec3 move(Vec3 delta);
};

// The first solid collider a ray meets.
struct RayHit {
  Ref<SceneObject> object;  // the collider's object
  Ref<Collider> collider;
  Vec3 point;          // where the ray meets its surface
  Vec3 normal;         // the surface's outward normal there
  float distance = 0;  // world units from the origin
};

// No limit: a ray without a distance goes this far (world units).
inline constexpr float kUnlimitedDistance = 1e5f;

// Casts a ray from `origin` along `direction` (need not be unit length) for at most
// `max_distance` world units and returns the first 3D collider it meets. Triggers are
// skipped, and so is every collider the origin lies inside (the shooter's own body).
// Objects marked for destruction this frame are still met: they stand until the frame ends.
// Empty when nothing is met or the direction is zero.
std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance = kUnlimitedDistance);

// A ray in world space.
struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

// What the scene is seen through: taps become rays through it. Its position and rotation
// are its object's; it looks along its forward axis (+z) with +y up. When several cameras
// are live, the one with the highest depth is the scene camera (on a tie, the one that
// became live last).
class Camera : public Component {
 public:
  enum class Projection { Perspective, Orthographic };
  Projection projection = Projection::Perspective;
  float field_of_view = 60;     // degrees, vertical (perspective)
  float orthographic_size = 5;  // half the view's height in world units (orthographic)
  float near_clip = 0.3f;       // world units
  float far_clip = 1000;
  int depth = 0;

  // The ray through a screen point (pixels from the bottom left of the runtime's screen),
  // starting on the near plane.
  Ray screen_point_to_ray(ScreenPoint pixels) const;
  // Where a world point shows on the screen; empty when it lies behind the near plane.
  std::optional<ScreenPoint> world_to_screen_point(Vec3 world_point) const;

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

// The scene camera (see Camera), or an empty Ref when no camera is live.
Ref<Camera> scene_camera();
// Where a world point shows through the scene camera; empty without a camera, behind it,
// or off the screen.
std::optional<ScreenPoint> screen_point_of(Vec3 world_point);
// Where to tap to hit `object`: the centre of its first collider (on it, else on its
// children), through the scene camera. Empty when it has no live collider or the point
// is not on the screen.
std::optional<ScreenPoint> tap_point_for(const SceneObject& object);
// The object a tap at this screen point would reach now (see Taps above), or an empty Ref.
Ref<SceneObject> object_at_screen_point(ScreenPoint pixels);

}  // namespace fps

#pragma once
// PhysicsWorld: the runtime's side of platform/physics.h. It keeps the live colliders and
// cameras, follows their objects' transforms, finds the trigger contacts that begin, turns
// the taps no UI button took into rays through the scene camera, and hands both to the
// components through World::deliver_trigger_enter and World::deliver_tap.

#include <memory>
#include <optional>
#include <vector>

#include "platform/physics.h"

namespace fps {

class UiSystem;
class World;

class PhysicsWorld {
 public:
  PhysicsWorld(World& world, UiSystem& ui);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Called by Collider when it becomes live and when it stops.
  void add(Collider& collider);
  void remove(Collider& collider);
  // Called by Camera likewise.
  void add(Camera& camera);
  void remove(Camera& camera);

  // The physics step of the frame (phase (d)): colliders follow their objects, then
  // contacts (only while game time runs), then this frame's taps past the UI.
  void step(bool time_running);

  std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction, float max_distance);
  Ref<Camera> scene_camera() const;
  Ref<SceneObject> object_at(ScreenPoint pixels);

  // Moves a body's collider by `delta` (world units), sliding along solid colliders, and
  // returns the movement made; see CharacterBody::move and PushableBody::move.
  struct MoveResult {
    Vec3 moved;
    bool grounded = false;
    bool hit_wall = false;
  };
  MoveResult move_body(Collider& body, Vec3 delta, bool pushes, float step_offset, float slope_limit);

  // How many colliders are live (for tests and benchmarks).
  int collider_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The physics world of the running runtime.
PhysicsWorld& current_physics();

}  // namespace fps

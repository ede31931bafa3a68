#include "runtime/physics_world.h"

#include "runtime/runtime.h"
#include "runtime/ui_system.h"

namespace fps {

struct PhysicsWorld::Impl {
  World& world;
  UiSystem& ui;
};

PhysicsWorld::PhysicsWorld(World& world, UiSystem& ui) : impl_(std::make_unique<Impl>(Impl{world, ui})) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::add(Collider&) {}
void PhysicsWorld::remove(Collider&) {}
void PhysicsWorld::add(Camera&) {}
void PhysicsWorld::remove(Camera&) {}
void PhysicsWorld::step(bool) {}
std::optional<RayHit> PhysicsWorld::ray_cast(Vec3, Vec3, float) { return std::nullopt; }
Ref<Camera> PhysicsWorld::scene_camera() const { return {}; }
Ref<SceneObject> PhysicsWorld::object_at(ScreenPoint) { return {}; }
PhysicsWorld::MoveResult PhysicsWorld::move_body(Collider& body, Vec3 delta, bool, float, float) {
  body.transform().set_position(body.transform().position() + delta);
  return {delta, false, false};
}
int PhysicsWorld::collider_count() const { return 0; }

}  // namespace fps

// The agent component and free functions of platform/navigation.h, on the running
// runtime's navigation system.

#include "platform/navigation.h"
#include "platform/physics.h"
#include "runtime/navigation_system.h"

namespace fps {

// Zero for an empty path or a single corner. Corners (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7.
float NavPath::length() const {
  float total = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) total += distance(corners[i - 1], corners[i]);
  return total;
}

// The old mesh is dropped before the new one is built, so after an error there is no mesh and live
// agents are off it.
Result<NavMeshInfo> build_navmesh(const std::vector<NavBox>& boxes, const NavMeshSettings& settings) {
  return current_navigation().build(boxes, settings);
}
namespace {

// Depth first; an inactive child is skipped with its whole subtree, but the starting object's own
// active state is not checked.
void collect_static_boxes(const SceneObject& object, std::vector<NavBox>& boxes) {
  for (const auto& component : object.components()) {
    auto* c = dynamic_cast<const Collider*>(component.get());
    if (c == nullptr || !c->enabled() || !c->is_static || c->is_trigger || c->is_2d()) continue;
    ColliderShape shape = c->world_shape();
    Vec3 size = shape.size;
    // Boxes are the only input, so round shapes count as their enclosing box: a sphere of radius
    // 0.5 blocks a 1 x 1 x 1 cube.
    if (shape.kind == ColliderShape::Kind::Sphere) size = Vec3::one() * (2 * shape.radius);
    if (shape.kind == ColliderShape::Kind::Capsule) size = {2 * shape.radius, shape.height, 2 * shape.radius};
    boxes.push_back({c->world_center(), size, object.transform.rotation()});
  }
  for (int i = 0; i < object.child_count(); ++i) {
    Ref<SceneObject> child = object.child(i);
    if (child && child->active_self()) collect_static_boxes(*child, boxes);
  }
}

}  // namespace

Result<NavMeshInfo> build_navmesh_from(const SceneObject& root, const NavMeshSettings& settings) {
  std::vector<NavBox> boxes;
  collect_static_boxes(root, boxes);
  return current_navigation().build(boxes, settings);
}
void clear_navmesh() { current_navigation().clear(); }
bool has_navmesh() { return current_navigation().has_mesh(); }
NavPath find_path(Vec3 from, Vec3 to) { return current_navigation().find_path(from, to); }
std::optional<Vec3> nearest_navmesh_point(Vec3 point) { return current_navigation().nearest_point(point); }

// False also when the agent is off the mesh, yet the goal is kept and planned for if a later
// frame's teleport puts it back on.
bool NavAgent::set_destination(Vec3 goal) { return current_navigation().set_destination(*this, goal); }
void NavAgent::reset_path() { current_navigation().reset_path(*this); }
float NavAgent::remaining_distance() const { return current_navigation().remaining_distance(*this); }
void NavAgent::on_enabled() { current_navigation().add(*this); }
// Forgets the destination too, so an agent enabled again stands idle until given a new one.
void NavAgent::on_disabled() { current_navigation().remove(*this); }

}  // namespace fps

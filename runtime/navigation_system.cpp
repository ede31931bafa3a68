#include "runtime/navigation_system.h"

#include "runtime/runtime.h"

namespace fps {

struct NavigationSystem::Impl {};

NavigationSystem::NavigationSystem() : impl_(std::make_unique<Impl>()) {}
NavigationSystem::~NavigationSystem() = default;

Result<NavMeshInfo> NavigationSystem::build(const std::vector<NavBox>&, const NavMeshSettings&) {
  return Error{"navigation meshes are not built yet"};
}
void NavigationSystem::clear() {}
bool NavigationSystem::has_mesh() const { return false; }
NavPath NavigationSystem::find_path(Vec3, Vec3) const { return {}; }
std::optional<Vec3> NavigationSystem::nearest_point(Vec3) const { return std::nullopt; }
void NavigationSystem::add(NavAgent&) {}
void NavigationSystem::remove(NavAgent&) {}
bool NavigationSystem::set_destination(NavAgent&, Vec3) { return false; }
void NavigationSystem::reset_path(NavAgent&) {}
float NavigationSystem::remaining_distance(const NavAgent&) const { return 0; }
void NavigationSystem::update(float) {}

NavigationSystem& current_navigation() { return Runtime::current()->navigation(); }

}  // namespace fps

#pragma once
// NavigationSystem: the runtime's side of platform/navigation.h. It holds the navigation
// mesh (built by Recast), answers path queries (Detour) and moves the live agents in the
// motion step (DetourCrowd), by this frame's game time.

#include <memory>
#include <optional>
#include <vector>

#include "platform/navigation.h"

namespace fps {

class NavigationSystem {
 public:
  NavigationSystem();
  ~NavigationSystem();
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  Result<NavMeshInfo> build(const std::vector<NavBox>& boxes, const NavMeshSettings& settings);
  void clear();
  bool has_mesh() const;
  NavPath find_path(Vec3 from, Vec3 to) const;
  std::optional<Vec3> nearest_point(Vec3 point) const;

  // Called by NavAgent when it becomes live and when it stops.
  void add(NavAgent& agent);
  void remove(NavAgent& agent);
  bool set_destination(NavAgent& agent, Vec3 goal);
  void reset_path(NavAgent& agent);
  float remaining_distance(const NavAgent& agent) const;

  // The motion step: every live agent moves by `seconds` of game time.
  void update(float seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The navigation system of the running runtime.
NavigationSystem& current_navigation();

}  // namespace fps

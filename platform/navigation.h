#pragma once
// Navigation: a navigation mesh built from a level's static geometry, path queries on it,
// and agents that walk it at their speed in game time.
//
// When things happen (runtime/README.md has the whole frame):
// - The mesh is built when a level is built (build_navmesh / build_navmesh_from); one mesh
//   serves the running runtime at a time, and building another replaces it (live agents
//   are put on the new one where they stand).
// - Agents move in the motion step, after the on_frame walk: an agent follows the
//   destination on_frame just set. They move by this frame's game time, so they stand
//   while the time scale is 0, and write their new position into their object's transform.
// Recast builds the mesh; Detour plans and DetourCrowd moves the agents. Neither library
// shows through this header.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace fps {

class NavigationSystem;  // the runtime's side

// An oriented box of level geometry, in world units.
struct NavBox {
  Vec3 center;
  Vec3 size = Vec3::one();  // edge lengths
  Quat rotation;
};

// How the mesh is built; world units and degrees.
struct NavMeshSettings {
  float cell_size = 0.25f;    // horizontal resolution
  float cell_height = 0.1f;   // vertical resolution
  float agent_radius = 0.5f;  // the mesh keeps this far from walls
  float agent_height = 2;     // headroom an agent needs
  float max_climb = 0.4f;     // a ledge this high is walked over
  float max_slope = 45;       // steeper surfaces are not walkable
  // How finely agents search for a velocity that keeps them clear of each other and of
  // walls: 0 to 4, trying 11, 22, 30, 45 or 75 candidate velocities per agent and frame (the
  // cost of the crowd's step grows with them, and it is most of the cost of a level full of
  // pursuers). Crowds of dozens pressing on one target keep apart well at 0.
  int avoidance_quality = 0;
  // Game seconds between the crowd's steering steps (paths followed, avoidance, collisions
  // between agents); 0 steers every frame. In the frames between, each agent carries on at
  // the velocity of the last step, so it still moves smoothly every frame at its speed. The
  // default steers 30 times a game second: half the cost of steering every frame at 60.
  // Steps longer than 1/20 s are taken as 1/20 (coarser steering overshoots goals).
  float crowd_step = 1.0f / 30;
};

// What a build made.
struct NavMeshInfo {
  int polygons = 0;
  Vec3 bounds_min;
  Vec3 bounds_max;
};

// Builds the running runtime's navigation mesh from boxes (walls, floors, ramps: the tops
// of boxes are what agents walk on, so a level needs a floor). Replaces the mesh there was.
// An error when nothing walkable came out; the mesh is then cleared. Logs
// "navigation: mesh of <n> polygons".
Result<NavMeshInfo> build_navmesh(const std::vector<NavBox>& boxes, const NavMeshSettings& settings = {});
// Builds it from the static solid colliders (`is_static`, enabled, not triggers, 3D) of
// `root` and its descendants. `root` counts whatever its active flag (a level built
// hidden); below it, objects whose own flag is off, and what lies under them, are left
// out. Spheres and capsules count as their bounding boxes.
Result<NavMeshInfo> build_navmesh_from(const SceneObject& root, const NavMeshSettings& settings = {});
// Removes the mesh: agents stand where they are.
void clear_navmesh();
bool has_navmesh();

// A path on the mesh.
struct NavPath {
  bool complete = false;      // it reaches the goal (else it ends as near as the mesh allows)
  std::vector<Vec3> corners;  // from the start to the end, on the mesh
  float length() const;
};
// Plans a path from `from` to `to` (each taken to the nearest point of the mesh within
// 2 world units across and 4 up or down). Empty, and not complete, without a mesh or
// when either end is off it.
NavPath find_path(Vec3 from, Vec3 to);
// The nearest point of the mesh to `point`, within the same reach.
std::optional<Vec3> nearest_navmesh_point(Vec3 point);

// A path-finding agent: walks its object to a destination along the mesh. Enable and
// disable it with set_enabled (a disabled agent stands still and forgets its path); it
// joins the mesh where its object stands when it becomes live. One that stands off the
// mesh (OffMesh) joins in the first motion step after its object was moved onto it. At
// most 256 agents stand on the mesh at once: one more waits off it (logged once,
// "navigation: no room for agent <name>") and joins in the motion step after another left.
class NavAgent : public Component {
 public:
  float speed = 3.5f;      // world units per second of game time
  float acceleration = 8;  // world units per second squared
  float radius = 0.5f;     // for keeping apart from other agents
  float height = 2;
  float stopping_distance = 0;  // it stops this near the destination
  float base_offset = 0;        // the object's position stands this high above the mesh
  bool update_rotation = true;  // it turns to face where it walks (about the vertical axis)

  enum class Status {
    Idle,         // no destination (or disabled)
    Moving,       // walking to the destination
    Arrived,      // within stopping_distance of it
    Unreachable,  // no path leads there: it stands still
    OffMesh,      // it stands where no mesh is (or no mesh is built)
  };

  // Walks to `goal`. Works at once, also in the frame the agent was enabled. Setting a goal
  // in the same mesh polygon as the current one moves the end of the path without planning
  // again. Returns false (and the agent stands) when the agent is disabled, off the mesh,
  // or the goal cannot be reached.
  bool set_destination(Vec3 goal);
  // Forgets the destination: the agent stops where it is.
  void reset_path();
  Status status() const { return status_; }
  Vec3 destination() const { return destination_; }
  // World units left along the path; 0 without one.
  float remaining_distance() const;
  // World units per second, as it moved in the last motion step.
  Vec3 velocity() const { return velocity_; }
  // How many times the agent planned a path: a goal moving within one polygon costs none.
  int plans() const { return plans_; }
  // Whether it is jammed: still Moving, but in half a second it made less than a tenth of
  // its speed's worth of way (with its goal in sight: got that much nearer to it) because
  // others are in its way; so it stands without steering, pushed only by the others, and
  // tries again after a second or as soon as its destination moves half a unit on.
  bool jammed() const { return jammed_; }

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  friend class NavigationSystem;
  int slot_ = -1;  // the crowd's handle while live on a mesh, -1 otherwise
  Status status_ = Status::Idle;
  Vec3 destination_;
  bool has_destination_ = false;
  Vec3 velocity_;
  int plans_ = 0;
  bool jammed_ = false;
};

}  // namespace fps

// The navigation mesh on Recast, paths on Detour, agents in a DetourCrowd. The only file
// that sees those libraries. Detour's y axis is up like ours; positions pass straight across.

#include "runtime/navigation_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "platform/log.h"
#include "runtime/runtime.h"

namespace fps {
namespace {

constexpr float kReach[3] = {2, 4, 2};  // half extents of the search for the nearest polygon
constexpr int kMaxPath = 2048;          // polygons of one path
constexpr int kMaxAgents = 256;
constexpr float kArrival = 0.05f;        // world units: nearer than this the agent is there
constexpr unsigned short kWalkable = 1;  // polygon flag

// A jammed agent rests: one that wants to walk but in half a second made less than a tenth
// of its speed's worth of way (a doorway blocked by another agent; a crowd pressing on one
// target, whose agents may also circle it without getting nearer) stops steering. It stands
// as an obstacle the others still push, and steers again after a second, or at once when
// its destination moves on. Pressing on without a way through costs a crowd more than
// walking does, and only jostles it.
constexpr float kJammedSpeed = 0.1f;    // of the agent's own speed
constexpr float kJammedFor = 0.5f;      // game seconds before it rests
constexpr float kRestFor = 1.0f;        // game seconds before it tries again
constexpr float kRestGoalMoved = 0.5f;  // world units the destination may move while it rests

// DetourCrowd's adaptive velocity sampling by NavMeshSettings::avoidance_quality: directions
// on each ring, rings, and refinements (each refinement samples divisions * rings + 1
// velocities round the best one so far).
struct AvoidanceSampling {
  unsigned char divisions;
  unsigned char rings;
  unsigned char depth;
};
constexpr AvoidanceSampling kAvoidanceLevels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 2}, {7, 2, 3}, {7, 2, 5}};
constexpr int kAvoidanceParams = 0;  // the crowd's parameter set every agent uses

struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using Owned = std::unique_ptr<T, RecastFree>;

void put(float* out, Vec3 v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
Vec3 get(const float* v) { return {v[0], v[1], v[2]}; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The triangles of the boxes, each facing out of its box.
void triangulate(const std::vector<NavBox>& boxes, std::vector<float>& verts, std::vector<int>& tris) {
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const NavBox& box : boxes) {
    int base = static_cast<int>(verts.size() / 3);
    Vec3 half = box.size * 0.5f;
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
      Vec3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
      corner[i] = box.center + box.rotation * local;
      verts.insert(verts.end(), {corner[i].x, corner[i].y, corner[i].z});
    }
    for (const auto& f : kFaces) {
      Vec3 face_centre = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
      Vec3 outward = face_centre - box.center;
      for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
        Vec3 n = cross(corner[t[1]] - corner[t[0]], corner[t[2]] - corner[t[0]]);
        if (dot(n, outward) >= 0) {
          tris.insert(tris.end(), {base + t[0], base + t[1], base + t[2]});
        } else {
          tris.insert(tris.end(), {base + t[0], base + t[2], base + t[1]});
        }
      }
    }
  }
}

// What one build may take: the grid Recast rasterizes into has a column per cell, and
// every box adds at most one span to each column under it. A 250 x 250 unit level at the
// default cell size fills the grid; a far-away box or a huge floor is refused before
// anything is allocated (two floors filling the grid, one above the other, peak at about
// 120 MB and take a second or two to build).
constexpr long long kMaxCells = 1024LL * 1024;
constexpr long long kMaxSpans = 2 * kMaxCells;
// Recast keeps span heights in 13 bits and erodes by up to 127 cells.
constexpr double kMaxHeightCells = 8191;
constexpr double kMaxRadiusCells = 127;

bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Why the settings cannot build a mesh, or empty.
std::string settings_fault(const NavMeshSettings& s) {
  struct Field {
    const char* name;
    float value;
    bool above_zero;  // else from 0
  };
  for (Field f : {Field{"cell_size", s.cell_size, true}, Field{"cell_height", s.cell_height, true},
                  Field{"agent_height", s.agent_height, true}, Field{"agent_radius", s.agent_radius, false},
                  Field{"max_climb", s.max_climb, false}, Field{"crowd_step", s.crowd_step, false}}) {
    if (!std::isfinite(f.value) || f.value < 0 || (f.above_zero && f.value == 0)) {
      return std::string(f.name) + " must be a finite number " + (f.above_zero ? "above 0" : "from 0");
    }
  }
  if (!std::isfinite(s.max_slope)) return "max_slope must be a finite number";
  double cs = std::max(s.cell_size, 0.01f);
  double ch = std::max(s.cell_height, 0.01f);
  if (s.agent_height / ch > kMaxHeightCells || s.max_climb / ch > kMaxHeightCells) {
    return "agent_height and max_climb must be at most 8191 cell heights";
  }
  if (s.agent_radius / cs > kMaxRadiusCells) return "agent_radius must be at most 127 cell sizes";
  return {};
}

// Whether the grid over these bounds, and the spans the boxes (8 corners each in `verts`)
// put in it, stay within the caps and cover some ground across.
Status check_grid(const std::vector<float>& verts, const float* bmin, const float* bmax, float cs) {
  double across_x = double{bmax[0]} - bmin[0];
  double across_z = double{bmax[2]} - bmin[2];
  double width = std::floor(across_x / cs + 0.5);
  double depth = std::floor(across_z / cs + 0.5);
  if (width < 1 || depth < 1) {
    return Error{"navigation: the geometry covers no ground (it is narrower than a cell across x or z)"};
  }
  if (width * depth > static_cast<double>(kMaxCells)) {
    char line[192];
    std::snprintf(line, sizeof line,
                  "navigation: the geometry spans %.0f x %.0f units, a grid of %.0f x %.0f cells: more than %lld cells",
                  across_x, across_z, width, depth, kMaxCells);
    return Error{line};
  }
  double spans = 0;
  for (std::size_t box = 0; box + 24 <= verts.size(); box += 24) {
    float lo[3];
    float hi[3];
    rcCalcBounds(verts.data() + box, 8, lo, hi);
    spans += (std::floor((double{hi[0]} - lo[0]) / cs) + 2) * (std::floor((double{hi[2]} - lo[2]) / cs) + 2);
  }
  if (spans > static_cast<double>(kMaxSpans)) {
    char line[128];
    std::snprintf(line, sizeof line, "navigation: the boxes would fill more than %lld cells of the grid", kMaxSpans);
    return Error{line};
  }
  return ok_status();
}

}  // namespace

struct NavigationSystem::Impl {
  struct AgentData {
    bool used = false;
    Ref<NavAgent> agent;
    int crowd = -1;      // index in the crowd, -1 while off the mesh
    Vec3 written;        // where the last motion step put the object
    dtPolyRef goal = 0;  // the polygon of the destination planned for
    // The half second its way is measured over: how long it has run, where the agent
    // stood at its start and how far it was from its target then.
    float window = 0;
    Vec3 window_from;
    float window_to_target = 0;
    bool resting = false;  // jammed: standing, not steered (see jammed_speed); NavAgent::jammed_
    float rested = 0;      // game seconds of this rest
    Vec3 rest_goal;        // its destination when it began to rest
    // Off the mesh: where its object stood when it last failed to join (it tries again once
    // moved), and whether the crowd was full then (it tries again once another left).
    Vec3 tried;
    bool no_room = false;
  };

  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query;
  Owned<dtCrowd> crowd;
  dtQueryFilter filter;
  float max_radius = 0;
  std::vector<AgentData> agents;  // by slot
  std::vector<int> free_slots;
  bool room_freed = false;  // an agent left the crowd since the last motion step
  float crowd_step = 0;     // NavMeshSettings::crowd_step of the mesh
  float since_step = 0;     // game time since the crowd's last step
  // The last goal looked up on the mesh: a crowd chasing one target asks for the same
  // point many times a frame. Valid while `goal_cached`; a new mesh forgets it.
  bool goal_cached = false;
  Vec3 cached_goal;
  dtPolyRef cached_goal_poly = 0;
  float cached_goal_on_mesh[3] = {};

  Impl() {
    filter.setIncludeFlags(kWalkable);
    filter.setExcludeFlags(0);
  }

  static void stop_resting(AgentData& d) {
    d.resting = false;
    d.window = 0;
    if (d.agent) d.agent->jammed_ = false;
  }

  // Stops an agent where it stands: no target, no speed left to coast on.
  void halt(int index) {
    crowd->resetMoveTarget(index);
    dtCrowdAgent* ag = crowd->getEditableAgent(index);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }

  dtPolyRef nearest(Vec3 point, float* on_mesh) const {
    // A place that is not a finite number is on no mesh (and Detour is not asked).
    if (!query || !finite(point)) return 0;
    float p[3];
    put(p, point);
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(p, kReach, &filter, &ref, on_mesh))) return 0;
    return ref;
  }

  static dtCrowdAgentParams params_of(const NavAgent& a, float max_radius) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = std::clamp(a.radius, 0.01f, max_radius);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = kAvoidanceParams;
    p.separationWeight = 2;
    return p;
  }

  // Whether the crowd's look for a shortcut along the line of sight (DT_CROWD_OPTIMIZE_VIS)
  // can change nothing in this update: the corridor is the one polygon the goal lies in and
  // nothing can replace it before the look (no request pending, and the crowd replans a
  // valid path only when it ends short of the goal's polygon; the mesh never changes under
  // a crowd). A shortcut keeps the corridor up to the furthest polygon it shares with the
  // ray, which for a one-polygon corridor is that polygon: the ray cast would be wasted,
  // and a crowd pressing on its target spends most frames here.
  static bool nothing_to_shortcut(const dtCrowdAgent& ag) {
    return ag.state == DT_CROWDAGENT_STATE_WALKING && ag.targetState == DT_CROWDAGENT_TARGET_VALID &&
           ag.corridor.getPathCount() == 1 && ag.corridor.getFirstPoly() == ag.targetRef;
  }

  // Puts a live agent on the mesh where its object stands (no-op without a mesh). One that
  // stands off it, or finds the crowd full, waits off the mesh (see retry_join).
  void join(AgentData& d) {
    NavAgent& a = *d.agent;
    d.crowd = -1;
    d.goal = 0;
    stop_resting(d);
    a.status_ = NavAgent::Status::OffMesh;
    if (!crowd) return;
    d.tried = a.transform().position();
    bool was_full = std::exchange(d.no_room, false);
    Vec3 at = d.tried - Vec3{0, a.base_offset, 0};
    float on_mesh[3];
    if (nearest(at, on_mesh) == 0) return;
    dtCrowdAgentParams p = params_of(a, max_radius);
    d.crowd = crowd->addAgent(on_mesh, &p);
    if (d.crowd < 0) {
      d.no_room = true;
      if (!was_full) log("navigation: no room for agent " + a.object().name);
      return;
    }
    d.written = a.transform().position();
    a.status_ = NavAgent::Status::Idle;
  }

  // An agent off the mesh tries again once its object was moved (back onto the floor, say)
  // or, refused for lack of room, once another agent left the crowd. Returns whether it
  // stands on the mesh now.
  bool retry_join(AgentData& d) {
    const Vec3 at = d.agent->transform().position();
    bool moved = std::memcmp(&at, &d.tried, sizeof at) != 0;
    if (!moved && !(d.no_room && room_freed)) return false;
    join(d);
    if (d.crowd < 0) return false;
    if (d.agent->has_destination_) plan(d, d.agent->destination_);
    return true;
  }

  void leave(AgentData& d) {
    if (d.crowd >= 0 && crowd) {
      crowd->removeAgent(d.crowd);
      room_freed = true;
    }
    d.crowd = -1;
    d.goal = 0;
    stop_resting(d);
  }

  AgentData* data(const NavAgent& a) {
    if (a.slot_ < 0 || static_cast<std::size_t>(a.slot_) >= agents.size()) return nullptr;
    AgentData& d = agents[static_cast<std::size_t>(a.slot_)];
    return d.used ? &d : nullptr;
  }

  dtPolyRef nearest_goal(Vec3 goal, float* on_mesh) {
    if (!goal_cached || !(goal == cached_goal)) {
      cached_goal_poly = nearest(goal, cached_goal_on_mesh);
      cached_goal = goal;
      goal_cached = true;
    }
    dtVcopy(on_mesh, cached_goal_on_mesh);
    return cached_goal_poly;
  }

  // Before a steering step of `seconds`: a walking agent that has crept along long enough
  // rests, a resting one whose rest is over or whose destination moved on walks again.
  // Returns whether it rests through this step.
  bool rests(AgentData& d, float seconds) {
    NavAgent& a = *d.agent;
    if (a.status_ != NavAgent::Status::Moving) {
      stop_resting(d);
      return false;
    }
    if (d.resting) {
      d.rested += seconds;
      if (d.rested < kRestFor && distance(a.destination_, d.rest_goal) <= kRestGoalMoved) return true;
      stop_resting(d);
      float target[3];
      dtPolyRef goal_poly = nearest_goal(a.destination_, target);
      if (goal_poly != 0) crowd->requestMoveTarget(d.crowd, goal_poly, target);
      return false;
    }
    const dtCrowdAgent* ag = crowd->getAgent(d.crowd);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->state != DT_CROWDAGENT_STATE_WALKING) {
      d.window = 0;
      return false;
    }
    Vec3 at = get(ag->npos);
    float to_target = distance(at, get(ag->targetPos));
    if (d.window == 0) {
      d.window = seconds;
      d.window_from = at;
      d.window_to_target = to_target;
      return false;
    }
    d.window += seconds;
    if (d.window < kJammedFor) return false;
    // With the target in sight (its next corner is the end) the way is what it got nearer;
    // round corners, where the straight distance may grow, it is how far it went.
    bool in_sight = ag->ncorners == 1 && (ag->cornerFlags[0] & DT_STRAIGHTPATH_END) != 0;
    float way = in_sight ? d.window_to_target - to_target : distance(at, d.window_from);
    bool jammed = way < kJammedSpeed * a.speed * d.window;
    d.window = 0;
    if (!jammed) return false;
    d.resting = true;
    a.jammed_ = true;
    d.rested = 0;
    d.rest_goal = a.destination_;
    const float still[3] = {0, 0, 0};
    crowd->requestMoveVelocity(d.crowd, still);
    return true;
  }

  // A frame between the crowd's steps: every walking agent goes on from where the last
  // step left it at that step's velocity, never past its target. (The next step starts
  // from the crowd's own position again, over the whole time since the last one.)
  void coast() {
    for (auto& d : agents) {
      NavAgent* a = d.used ? d.agent.get() : nullptr;
      if (a == nullptr || d.crowd < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(d.crowd);
      if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
      Vec3 velocity = get(ag->vel);
      float speed = velocity.length();
      if (!(speed > 0)) continue;
      float way = speed * since_step;
      // (A resting agent's target is a velocity: it only slows down.)
      if (a->status_ == NavAgent::Status::Moving && !d.resting) {
        way = std::min(way, distance(get(ag->npos), get(ag->targetPos)));
      }
      a->transform().set_position(get(ag->npos) + velocity * (way / speed) + Vec3{0, a->base_offset, 0});
      d.written = a->transform().position();
    }
  }

  bool plan(AgentData& d, Vec3 goal) {
    NavAgent& a = *d.agent;
    float target[3];
    dtPolyRef goal_poly = nearest_goal(goal, target);
    dtCrowdAgent* ag = crowd->getEditableAgent(d.crowd);
    if (goal_poly == 0) {
      stop_resting(d);
      halt(d.crowd);
      d.goal = 0;
      a.status_ = NavAgent::Status::Unreachable;
      return false;
    }
    if (goal_poly == d.goal) {
      if (a.status_ == NavAgent::Status::Unreachable) return false;
      if (d.resting) return true;  // the steering step sees how far the goal moved
      // The goal moved within its polygon: the path's end follows, no new plan.
      // (A goal where it was already is the path's end: nothing to move.)
      bool same_target = get(ag->targetPos) == get(target);
      dtVcopy(ag->targetPos, target);
      if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !same_target) {
        ag->corridor.moveTargetPosition(target, query.get(), &filter);
      }
      if (a.status_ == NavAgent::Status::Arrived &&
          distance(get(ag->npos), get(target)) > std::max(a.stopping_distance, kArrival)) {
        crowd->requestMoveTarget(d.crowd, goal_poly, target);
        a.status_ = NavAgent::Status::Moving;
      }
      return true;
    }
    stop_resting(d);
    d.goal = goal_poly;
    ++a.plans_;
    // Reachable only when a whole path leads there: otherwise the agent stands.
    dtPolyRef start = ag->corridor.getFirstPoly();
    static thread_local dtPolyRef path[kMaxPath];
    int count = 0;
    dtStatus status = query->findPath(start, goal_poly, ag->npos, target, &filter, path, &count, kMaxPath);
    if (dtStatusFailed(status) || count == 0 || path[count - 1] != goal_poly) {
      halt(d.crowd);
      a.status_ = NavAgent::Status::Unreachable;
      return false;
    }
    crowd->requestMoveTarget(d.crowd, goal_poly, target);
    a.status_ = NavAgent::Status::Moving;
    return true;
  }
};

NavigationSystem::NavigationSystem() : impl_(std::make_unique<Impl>()) {}
NavigationSystem::~NavigationSystem() = default;

Result<NavMeshInfo> NavigationSystem::build(const std::vector<NavBox>& boxes, const NavMeshSettings& settings) {
  clear();
  // Recast is handed only what it can build from: finite numbers, a grid of bounded size.
  if (std::string fault = settings_fault(settings); !fault.empty()) return Error{"navigation: " + fault};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const NavBox& box = boxes[i];
    if (!finite(box.center) || !finite(box.size) || !finite(box.rotation)) {
      return Error{"navigation: box " + std::to_string(i) + " is not finite (its centre, size or rotation)"};
    }
  }
  std::vector<float> verts;
  std::vector<int> tris;
  triangulate(boxes, verts, tris);
  if (tris.empty()) return Error{"navigation: no geometry to build a mesh from"};
  int nverts = static_cast<int>(verts.size() / 3);
  int ntris = static_cast<int>(tris.size() / 3);

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = std::max(settings.cell_size, 0.01f);
  cfg.ch = std::max(settings.cell_height, 0.01f);
  cfg.walkableSlopeAngle = settings.max_slope;
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  if (Status grid = check_grid(verts, cfg.bmin, cfg.bmax, cfg.cs); !grid) return Error{grid.error()};
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return Error{"navigation: the level is too large for one mesh"};
  }
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) {
    return Error{"navigation: the geometry could not be rasterized"};
  }
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  Owned<rcContourSet> contours(rcAllocContourSet());
  Owned<rcPolyMesh> polys(rcAllocPolyMesh());
  Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  bool built = chf && contours && polys && detail &&
               rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
               rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
               rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
               rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) &&
               rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys) &&
               rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail);
  if (!built) return Error{"navigation: building the mesh failed"};
  if (polys->npolys == 0) return Error{"navigation: nothing walkable in the level"};
  for (int i = 0; i < polys->npolys; ++i) {
    polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkable : 0;
  }

  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof params);
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = settings.agent_height;
  params.walkableRadius = settings.agent_radius;
  params.walkableClimb = settings.max_climb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    return Error{"navigation: the mesh is too large (more than 65535 vertices)"};
  }
  Owned<dtNavMesh> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return Error{"navigation: the mesh could not be loaded"};
  }
  Owned<dtNavMeshQuery> query(dtAllocNavMeshQuery());
  Owned<dtCrowd> crowd(dtAllocCrowd());
  float max_radius = std::max(settings.agent_radius, 0.01f) * 2;
  if (!query || dtStatusFailed(query->init(mesh.get(), 4096)) || !crowd ||
      !crowd->init(kMaxAgents, max_radius, mesh.get())) {
    return Error{"navigation: the mesh could not be queried"};
  }
  int level = std::clamp(settings.avoidance_quality, 0, static_cast<int>(std::size(kAvoidanceLevels)) - 1);
  dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(kAvoidanceParams);
  avoidance.adaptiveDivs = kAvoidanceLevels[level].divisions;
  avoidance.adaptiveRings = kAvoidanceLevels[level].rings;
  avoidance.adaptiveDepth = kAvoidanceLevels[level].depth;
  crowd->setObstacleAvoidanceParams(kAvoidanceParams, &avoidance);
  impl_->mesh = std::move(mesh);
  impl_->query = std::move(query);
  impl_->crowd = std::move(crowd);
  impl_->max_radius = max_radius;
  impl_->crowd_step = std::clamp(settings.crowd_step, 0.0f, 0.05f);
  impl_->since_step = 0;
  // Live agents join the new mesh where they stand.
  for (auto& d : impl_->agents) {
    if (d.used && d.agent) impl_->join(d);
  }
  NavMeshInfo info;
  info.polygons = polys->npolys;
  info.bounds_min = get(polys->bmin);
  info.bounds_max = get(polys->bmax);
  char line[64];
  std::snprintf(line, sizeof line, "navigation: mesh of %d polygons", info.polygons);
  log(line);
  return info;
}

void NavigationSystem::clear() {
  impl_->goal_cached = false;
  for (auto& d : impl_->agents) {
    if (!d.used) continue;
    impl_->leave(d);
    if (NavAgent* a = d.agent.get()) {
      a->status_ = NavAgent::Status::OffMesh;
      a->velocity_ = {};
    }
  }
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
}

bool NavigationSystem::has_mesh() const { return impl_->mesh != nullptr; }

NavPath NavigationSystem::find_path(Vec3 from, Vec3 to) const {
  NavPath result;
  float start[3];
  float end[3];
  dtPolyRef start_poly = impl_->nearest(from, start);
  dtPolyRef end_poly = impl_->nearest(to, end);
  if (start_poly == 0 || end_poly == 0) return result;
  static thread_local dtPolyRef path[kMaxPath];
  int count = 0;
  if (dtStatusFailed(
          impl_->query->findPath(start_poly, end_poly, start, end, &impl_->filter, path, &count, kMaxPath)) ||
      count == 0) {
    return result;
  }
  result.complete = path[count - 1] == end_poly;
  if (!result.complete) impl_->query->closestPointOnPoly(path[count - 1], end, end, nullptr);
  static thread_local float corners[kMaxPath * 3];
  int ncorners = 0;
  impl_->query->findStraightPath(start, end, path, count, corners, nullptr, nullptr, &ncorners, kMaxPath);
  result.corners.reserve(static_cast<std::size_t>(ncorners));
  for (int i = 0; i < ncorners; ++i) result.corners.push_back(get(corners + 3 * i));
  return result;
}

std::optional<Vec3> NavigationSystem::nearest_point(Vec3 point) const {
  float on_mesh[3];
  if (impl_->nearest(point, on_mesh) == 0) return std::nullopt;
  return get(on_mesh);
}

void NavigationSystem::add(NavAgent& agent) {
  if (impl_->data(agent) != nullptr) return;
  int slot;
  if (!impl_->free_slots.empty()) {
    slot = impl_->free_slots.back();
    impl_->free_slots.pop_back();
  } else {
    slot = static_cast<int>(impl_->agents.size());
    impl_->agents.emplace_back();
  }
  Impl::AgentData& d = impl_->agents[static_cast<std::size_t>(slot)];
  d = Impl::AgentData{};
  d.used = true;
  d.agent = agent.self<NavAgent>();
  agent.slot_ = slot;
  impl_->join(d);
  // A destination set before it went live (in a builder) is walked to now.
  if (agent.has_destination_ && d.crowd >= 0) impl_->plan(d, agent.destination_);
}

void NavigationSystem::remove(NavAgent& agent) {
  if (Impl::AgentData* d = impl_->data(agent)) {
    impl_->leave(*d);
    *d = Impl::AgentData{};
    impl_->free_slots.push_back(agent.slot_);
  }
  agent.slot_ = -1;
  agent.status_ = NavAgent::Status::Idle;
  agent.has_destination_ = false;
  agent.velocity_ = {};
}

bool NavigationSystem::set_destination(NavAgent& agent, Vec3 goal) {
  Impl::AgentData* d = impl_->data(agent);
  if (d == nullptr) {
    // Not live: remembered only while it waits to go live (enabled, in a builder).
    agent.has_destination_ = agent.enabled();
    agent.destination_ = goal;
    return false;
  }
  agent.destination_ = goal;
  agent.has_destination_ = true;
  if (d->crowd < 0) {
    agent.status_ = NavAgent::Status::OffMesh;
    return false;
  }
  return impl_->plan(*d, goal);
}

void NavigationSystem::reset_path(NavAgent& agent) {
  agent.has_destination_ = false;
  if (Impl::AgentData* d = impl_->data(agent)) {
    d->goal = 0;
    Impl::stop_resting(*d);
    if (d->crowd >= 0) {
      impl_->halt(d->crowd);
      agent.status_ = NavAgent::Status::Idle;
    }
  }
}

float NavigationSystem::remaining_distance(const NavAgent& agent) const {
  const Impl::AgentData* d = impl_->data(agent);
  if (d == nullptr || d->crowd < 0 || agent.status_ != NavAgent::Status::Moving) return 0;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(d->crowd);
  if (d->resting) return find_path(get(ag->npos), agent.destination_).length();
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
    // The crowd plans in its next update: measure the path it will take.
    return find_path(get(ag->npos), get(ag->targetPos)).length();
  }
  static thread_local float corners[kMaxPath * 3];
  int count = 0;
  impl_->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                 ag->corridor.getPathCount(), corners, nullptr, nullptr, &count, kMaxPath);
  Vec3 at = get(ag->npos);
  float total = 0;
  for (int i = 0; i < count; ++i) {
    Vec3 corner = get(corners + 3 * i);
    total += distance(at, corner);
    at = corner;
  }
  return total;
}

void NavigationSystem::update(float seconds) {
  if (!impl_->crowd || !(seconds > 0)) return;
  dtCrowd& crowd = *impl_->crowd;
  impl_->since_step += seconds;
  // Two frames of 1/60 s add up to a hair under 1/30 in floats: they still make a step.
  bool steer = impl_->since_step >= impl_->crowd_step * (1 - 1e-4f);
  for (auto& d : impl_->agents) {
    NavAgent* a = d.used ? d.agent.get() : nullptr;
    if (a == nullptr) continue;
    if (d.crowd < 0 && !impl_->retry_join(d)) continue;
    // Moved by the game since the last frame (a teleport, also to NaN): it joins again
    // from there.
    if (!(distance(a->transform().position(), d.written) <= 1e-3f)) {
      impl_->leave(d);
      impl_->join(d);
      if (d.crowd < 0) continue;
      if (a->has_destination_) impl_->plan(d, a->destination_);
    }
    if (!steer) continue;
    dtCrowdAgentParams p = Impl::params_of(*a, impl_->max_radius);
    if (Impl::nothing_to_shortcut(*crowd.getAgent(d.crowd))) p.updateFlags &= ~DT_CROWD_OPTIMIZE_VIS;
    // A resting agent neither steers round the others nor keeps apart from them: they move it.
    if (impl_->rests(d, impl_->since_step)) p.updateFlags = 0;
    crowd.updateAgentParameters(d.crowd, &p);
  }
  impl_->room_freed = false;  // every agent waiting for room had its try
  if (!steer) {
    impl_->coast();
    return;
  }
  crowd.update(impl_->since_step, nullptr);
  impl_->since_step = 0;
  for (auto& d : impl_->agents) {
    NavAgent* a = d.used ? d.agent.get() : nullptr;
    if (a == nullptr || d.crowd < 0) continue;
    const dtCrowdAgent* ag = crowd.getAgent(d.crowd);
    Vec3 position = get(ag->npos) + Vec3{0, a->base_offset, 0};
    Vec3 velocity = get(ag->vel);
    a->transform().set_position(position);
    d.written = a->transform().position();
    a->velocity_ = velocity;
    Vec3 flat{velocity.x, 0, velocity.z};
    if (a->update_rotation && flat.length() > 0.01f) a->transform().set_rotation(Quat::look_rotation(flat));
    if (a->status_ == NavAgent::Status::Moving && !d.resting &&
        distance(get(ag->npos), get(ag->targetPos)) <= std::max(a->stopping_distance, kArrival)) {
      impl_->halt(d.crowd);
      a->status_ = NavAgent::Status::Arrived;
    }
  }
}

NavigationSystem& current_navigation() { return Runtime::current()->navigation(); }

}  // namespace fps

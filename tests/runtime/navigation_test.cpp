// The navigation mesh, path queries and agents, through platform/navigation.h only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "runtime/testing.h"

namespace fps {
namespace {

// A 20 x 20 floor with a wall across the middle (z = 0) from x = -10 to 6, so the way
// from the south half to the north half goes round its east end; and a raised island in
// the north-east corner that no ramp reaches.
std::vector<NavBox> level() {
  return {
      {{0, -0.5f, 0}, {20, 1, 20}, {}},    // floor, its top at y = 0
      {{-2, 1.5f, 0}, {16, 3, 0.6f}, {}},  // the wall
      {{6.5f, 2, 7}, {5, 4, 5}, {}},       // the island, its top at y = 4
  };
}

class NavigationTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;

  int polygons = 0;
  void SetUp() override {
    auto built = build_navmesh(level());
    ASSERT_TRUE(built) << built.error();
    polygons = built.value().polygons;
  }
  // The mesh lies up to a cell height (0.1) above the surfaces it was built from.
  static constexpr float kOnMesh = 0.15f;

  Ref<NavAgent> agent(Vec3 at) {
    auto object = create_object("Enemy");
    object->transform.set_position(at);
    auto a = object->add_component<NavAgent>();
    a->speed = 4;
    return a;
  }
};

TEST_F(NavigationTest, PathGoesRoundTheWall) {
  EXPECT_GT(polygons, 0);
  EXPECT_TRUE(rt.log().contains("navigation: mesh of " + std::to_string(polygons) + " polygons"));
  NavPath path = find_path({-5, 0, -5}, {-5, 0, 5});
  ASSERT_TRUE(path.complete);
  ASSERT_GE(path.corners.size(), 3u);
  // Round the east end of the wall, at x 6 plus the agents' clearance.
  bool rounds_the_end = false;
  for (Vec3 c : path.corners) rounds_the_end = rounds_the_end || c.x > 6;
  EXPECT_TRUE(rounds_the_end);
  EXPECT_GT(path.length(), 2 * std::sqrt(11.0f * 11 + 5 * 5) - 0.5f);
  EXPECT_TRUE(near(path.corners.front(), {-5, 0, -5}, kOnMesh));
  EXPECT_TRUE(near(path.corners.back(), {-5, 0, 5}, kOnMesh));

  // The island has mesh of its own, which no path from the floor reaches.
  EXPECT_TRUE(nearest_navmesh_point({6.5f, 4, 7}));
  EXPECT_FALSE(find_path({-5, 0, -5}, {6.5f, 4, 7}).complete);
  EXPECT_FALSE(nearest_navmesh_point({50, 0, 50}));  // off the level
}

TEST_F(NavigationTest, AgentWalksRoundTheWallToItsGoalAtItsSpeedInGameTime) {
  auto a = agent({-5, 0, -5});
  ASSERT_TRUE(a->set_destination({-5, 0, 5}));  // in the frame it was made
  EXPECT_EQ(a->status(), NavAgent::Status::Moving);
  float length = find_path({-5, 0, -5}, {-5, 0, 5}).length();
  EXPECT_NEAR(a->remaining_distance(), length, 1.5f);

  rt.advance(1);
  Vec3 after_a_second = a->transform().position();
  EXPECT_LT(distance(after_a_second, {-5, 0, -5}), 4.01f);  // never faster than its speed
  EXPECT_GT(distance(after_a_second, {-5, 0, -5}), 2.5f);

  // Frozen time: it stands.
  set_time_scale(0);
  rt.advance(1);
  EXPECT_TRUE(near(a->transform().position(), after_a_second));
  set_time_scale(1);

  bool crossed_east = false;
  for (int i = 0; i < 60 * 12 && a->status() == NavAgent::Status::Moving; ++i) {
    rt.step();
    Vec3 p = a->transform().position();
    crossed_east = crossed_east || p.x > 6;
    EXPECT_FALSE(std::abs(p.z) < 0.3f && p.x < 6) << "walked through the wall at " << p.x;
  }
  EXPECT_EQ(a->status(), NavAgent::Status::Arrived);
  EXPECT_TRUE(crossed_east);
  EXPECT_TRUE(near(a->transform().position(), {-5, 0, 5}, kOnMesh));
}

TEST_F(NavigationTest, AgentStopsAtItsStoppingDistance) {
  auto a = agent({5, 0, -5});
  a->stopping_distance = 2;
  a->set_destination({-5, 0, -5});
  rt.advance(6);
  EXPECT_EQ(a->status(), NavAgent::Status::Arrived);
  EXPECT_NEAR(distance(a->transform().position(), {-5, 0, -5}), 2, 0.5f);
}

TEST_F(NavigationTest, UnreachableGoalLeavesTheAgentStanding) {
  auto a = agent({-5, 0, -5});
  EXPECT_FALSE(a->set_destination({6.5f, 4, 7}));  // on the island
  EXPECT_EQ(a->status(), NavAgent::Status::Unreachable);
  EXPECT_FALSE(a->set_destination({50, 0, 50}));  // off the mesh
  EXPECT_EQ(a->status(), NavAgent::Status::Unreachable);
  rt.advance(2);
  EXPECT_TRUE(near(a->transform().position(), {-5, 0, -5}, kOnMesh));
  EXPECT_TRUE(a->set_destination({-5, 0, 0.9f}));  // reachable again: it goes
  rt.advance(1);
  EXPECT_FALSE(near(a->transform().position(), {-5, 0, -5}, 0.5f));
}

TEST_F(NavigationTest, DisabledAgentStandsStillAndWalksAgainOnceEnabled) {
  auto a = agent({5, 0, -5});
  a->set_destination({-5, 0, -5});
  rt.advance(0.5);
  a->set_enabled(false);
  Vec3 stopped = a->transform().position();
  EXPECT_EQ(a->status(), NavAgent::Status::Idle);
  EXPECT_FALSE(a->set_destination({-5, 0, -5}));  // a disabled agent takes no destination
  rt.advance(2);
  EXPECT_TRUE(near(a->transform().position(), stopped));

  // Enabled and given its destination in one frame, as the pursuer does.
  a->set_enabled(true);
  EXPECT_TRUE(a->set_destination({-5, 0, -5}));
  rt.advance(0.5);
  EXPECT_LT(a->transform().position().x, stopped.x - 1);
}

// An agent off the mesh (placed beside the level, or teleported to NaN) joins it again as
// soon as its object is moved back onto the floor, and walks to the destination it was
// given meanwhile.
TEST_F(NavigationTest, AnAgentOffTheMeshRejoinsOnceMovedBackOntoIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Vec3 away : {Vec3{50, 0, 50}, Vec3{nan, 0, 0}}) {
    SCOPED_TRACE(std::to_string(away.x));
    auto a = agent({-5, 0, -5});
    rt.step();
    ASSERT_EQ(a->status(), NavAgent::Status::Idle);
    a->transform().set_position(away);
    rt.step();
    EXPECT_EQ(a->status(), NavAgent::Status::OffMesh);
    EXPECT_FALSE(a->set_destination({5, 0, -5}));
    rt.step(5);
    EXPECT_EQ(a->status(), NavAgent::Status::OffMesh);
    a->transform().set_position({-5, 0, -5});
    rt.step();
    EXPECT_EQ(a->status(), NavAgent::Status::Moving);
    rt.advance(4);
    EXPECT_EQ(a->status(), NavAgent::Status::Arrived);
    EXPECT_TRUE(near(a->transform().position(), {5, 0, -5}, 0.2f));
    destroy(a->object().ref());
    rt.step();
  }
}

// The crowd holds 256 agents; one more waits off the mesh (logged once) and joins, and
// walks to its destination, as soon as another leaves.
TEST_F(NavigationTest, AnAgentRefusedForLackOfRoomJoinsWhenAnotherLeaves) {
  std::vector<Ref<NavAgent>> crowd;
  for (int i = 0; i < 256; ++i) {
    crowd.push_back(agent({-9.5f + 0.07f * static_cast<float>(i), 0, -9}));
  }
  auto late_object = create_object("Late");
  late_object->transform.set_position({-5, 0, -5});
  auto late = late_object->add_component<NavAgent>();
  EXPECT_EQ(late->status(), NavAgent::Status::OffMesh);
  EXPECT_FALSE(late->set_destination({5, 0, -5}));
  rt.step(3);
  EXPECT_EQ(late->status(), NavAgent::Status::OffMesh);
  late->transform().set_position({-4, 0, -5});  // moving it makes no room
  rt.step();
  EXPECT_EQ(late->status(), NavAgent::Status::OffMesh);
  EXPECT_EQ(rt.log().count("navigation: no room for agent Late"), 1);
  crowd[10]->set_enabled(false);
  rt.step();
  EXPECT_EQ(late->status(), NavAgent::Status::Moving);
  EXPECT_EQ(rt.log().count("navigation: no room for agent Late"), 1);
}

TEST_F(NavigationTest, GoalMovingWithinItsPolygonIsNotPlannedAgain) {
  auto a = agent({5, 0, -5});
  a->set_destination({-5, 0, -5});
  EXPECT_EQ(a->plans(), 1);
  for (int i = 0; i < 30; ++i) {
    a->set_destination({-5 + 0.01f * static_cast<float>(i), 0, -5});  // a player shuffling about
    rt.step();
  }
  EXPECT_EQ(a->plans(), 1);
  a->set_destination({-5, 0, 5});  // round the wall: another polygon
  EXPECT_EQ(a->plans(), 2);
}

// The crowd steers every crowd_step of game time; in the frames between, agents carry on
// at their last velocity: they move every frame, never faster than their speed, never past
// the goal, and a teleport between steps is where they go on from.
TEST_F(NavigationTest, AgentsMoveEveryFrameBetweenTheCrowdsSteps) {
  for (float step : {0.0f, 1.0f / 30, 0.05f, 0.5f}) {
    SCOPED_TRACE("crowd step " + std::to_string(step));
    NavMeshSettings settings;
    settings.crowd_step = step;
    ASSERT_TRUE(build_navmesh(level(), settings));
    auto a = agent({5, 0, -5});
    ASSERT_TRUE(a->set_destination({-5, 0, -5}));
    Vec3 last = a->transform().position();
    int frames_standing = 0;
    float longest = 0;
    for (int i = 0; i < 60 * 4 && a->status() == NavAgent::Status::Moving; ++i) {
      rt.step();
      Vec3 now = a->transform().position();
      float moved = distance(Vec3{now.x, 0, now.z}, Vec3{last.x, 0, last.z});  // not the step onto the mesh
      if (moved < 1e-4f) ++frames_standing;
      longest = std::max(longest, moved);
      EXPECT_GE(now.x, -5 - kOnMesh) << "past the goal in frame " << i;
      last = now;
    }
    EXPECT_EQ(a->status(), NavAgent::Status::Arrived);
    EXPECT_TRUE(near(a->transform().position(), {-5, 0, -5}, kOnMesh));
    EXPECT_LE(frames_standing, 3);  // only before the first step
    EXPECT_LT(longest, 1.5f * 4 / 60);

    // Moved by the game halfway to a new goal: it walks on from there.
    ASSERT_TRUE(a->set_destination({5, 0, -5}));
    rt.advance(0.5);
    a->transform().set_position({0, 0, -8});
    rt.step();
    EXPECT_TRUE(near(a->transform().position(), {0, 0, -8}, kOnMesh + 0.1f));
    rt.advance(0.5);
    EXPECT_GT(a->transform().position().x, 0.5f);
    EXPECT_LT(a->transform().position().z, -6.5f);
    destroy(a->object().ref());
    rt.step();
  }
}

// A ring of agents pressing on one point, as pursuers press on the player: those that
// cannot get through rest, stand, try again after a while, and walk on at once when the
// goal moves away.
TEST_F(NavigationTest, JammedAgentsRestAndWalkOnWhenTheGoalMoves) {
  Vec3 goal{-4, 0, -5};
  std::vector<Ref<NavAgent>> agents;
  for (int k = 0; k < 8; ++k) {
    float angle = static_cast<float>(k) * 6.2831853f / 8;
    agents.push_back(agent(goal + Vec3{4 * std::cos(angle), 0, 4 * std::sin(angle)}));
  }
  auto press = [&](float seconds, auto&& each_frame) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      for (const auto& a : agents) a->set_destination(goal);  // every frame, as pursuers do
      rt.step();
      each_frame();
    }
  };
  press(3, [] {});
  int most_jammed = 0;
  int rests_ended = 0;
  std::vector<bool> was(agents.size());
  std::vector<Vec3> before(agents.size());
  press(3, [&] {
    int jammed = 0;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const NavAgent& a = *agents[i];
      if (a.jammed()) {
        ++jammed;
        EXPECT_EQ(a.status(), NavAgent::Status::Moving);
        EXPECT_NEAR(a.remaining_distance(), distance(a.transform().position(), goal), 0.5f);
        if (was[i]) {
          EXPECT_LT(distance(a.transform().position(), before[i]), 0.05f) << "a jammed agent stands";
        }
      }
      if (was[i] && !a.jammed()) ++rests_ended;
      was[i] = a.jammed();
      before[i] = a.transform().position();
    }
    most_jammed = std::max(most_jammed, jammed);
  });
  EXPECT_GE(most_jammed, 4);
  EXPECT_GE(rests_ended, 4);  // they try again

  // The goal moves 8 units on: none stays jammed, and all follow.
  goal = {4, 0, -5};
  press(0.05f, [] {});  // three frames: one steering step at least
  for (const auto& a : agents) EXPECT_FALSE(a->jammed());
  press(6, [] {});
  // Packed round it again: those that could not get in rest further out.
  for (const auto& a : agents) EXPECT_LT(distance(a->transform().position(), goal), 4.5f);
}

TEST_F(NavigationTest, MeshFromTheStaticCollidersOfALevelTree) {
  clear_navmesh();
  EXPECT_FALSE(has_navmesh());
  auto a = agent({-5, 0, -5});
  EXPECT_EQ(a->status(), NavAgent::Status::OffMesh);
  EXPECT_FALSE(a->set_destination({-5, 0, 5}));

  auto root = create_object("Level 1");
  root->set_active(false);  // built hidden, as levels are
  auto add = [&](const char* name, Vec3 at, Vec3 size, bool is_static) {
    auto piece = create_object(name, root);
    piece->transform.set_position(at);
    auto box = piece->add_component<BoxCollider>();
    box->size = size;
    box->is_static = is_static;
  };
  add("Floor", {0, -0.5f, 0}, {20, 1, 20}, true);
  add("Wall", {-2, 1.5f, 0}, {16, 3, 0.6f}, true);
  add("Crate", {5, 0.5f, 5}, {1, 1, 1}, false);  // moves: no part of the mesh
  auto built = build_navmesh_from(*root);
  ASSERT_TRUE(built) << built.error();
  EXPECT_TRUE(has_navmesh());
  EXPECT_TRUE(find_path({-5, 0, -5}, {-5, 0, 5}).complete);
  EXPECT_NEAR(find_path({5, 0, 3}, {5, 0, 7}).length(), 4, 0.2f);  // straight through the crate

  // The agent that stood off the mesh is on the new one.
  EXPECT_TRUE(a->set_destination({-5, 0, 5}));

  // Nothing walkable: an error, and no mesh.
  EXPECT_FALSE(build_navmesh({}));
  EXPECT_FALSE(has_navmesh());
}

// Geometry and settings Recast cannot build from are refused with an error before it is
// asked (crashes inside it before), and so is a grid too large to hold: the mesh there was
// is cleared, and a good level builds after them.
TEST_F(NavigationTest, BadGeometryOrSettingsAreRefusedBeforeRecastIsAsked) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto with = [](NavBox box) {
    auto boxes = level();
    boxes.push_back(box);
    return boxes;
  };
  auto settings_with = [](auto set) {
    NavMeshSettings settings;
    set(settings);
    return settings;
  };
  struct Case {
    std::string name;
    std::vector<NavBox> boxes;
    NavMeshSettings settings;
    std::string error;
  };
  const std::string no_ground = "navigation: the geometry covers no ground (it is narrower than a cell across x or z)";
  const Case cases[] = {
      {"a zero-size box", {{{0, 0, 0}, {0, 0, 0}, {}}}, {}, no_ground},
      {"walls of no thickness in one plane",
       {{{0, 1, 0}, {0, 2, 10}, {}}, {{0, 1, 20}, {0, 2, 10}, {}}},
       {},
       no_ground},
      {"a NaN size",
       with({{0, 0, 0}, {nan, 1, 1}, {}}),
       {},
       "navigation: box 3 is not finite (its centre, size or rotation)"},
      {"a NaN rotation",
       with({{0, 0, 0}, {1, 1, 1}, {nan, 0, 0, 1}}),
       {},
       "navigation: box 3 is not finite (its centre, size or rotation)"},
      {"a box at infinity",
       with({{inf, 0, 0}, {1, 1, 1}, {}}),
       {},
       "navigation: box 3 is not finite (its centre, size or rotation)"},
      {"a NaN cell size", level(), settings_with([&](NavMeshSettings& s) { s.cell_size = nan; }),
       "navigation: cell_size must be a finite number above 0"},
      {"no cell height", level(), settings_with([](NavMeshSettings& s) { s.cell_height = 0; }),
       "navigation: cell_height must be a finite number above 0"},
      {"a negative radius", level(), settings_with([](NavMeshSettings& s) { s.agent_radius = -1; }),
       "navigation: agent_radius must be a finite number from 0"},
      {"a NaN crowd step", level(), settings_with([&](NavMeshSettings& s) { s.crowd_step = nan; }),
       "navigation: crowd_step must be a finite number from 0"},
      {"a tower of an agent", level(), settings_with([](NavMeshSettings& s) { s.agent_height = 1e30f; }),
       "navigation: agent_height and max_climb must be at most 8191 cell heights"},
      {"a huge floor",
       {{{0, -0.5f, 0}, {10000, 1, 10000}, {}}},
       {},
       "navigation: the geometry spans 10000 x 10000 units, a grid of 40000 x 40000 cells: more than 1048576 cells"},
      {"a box far away",
       with({{4000, 0, 4000}, {1, 1, 1}, {}}),
       {},
       "navigation: the geometry spans 4010 x 4010 units, a grid of 16042 x 16042 cells: more than 1048576 cells"},
      {"a tower of floors",
       std::vector<NavBox>(3, NavBox{{0, -0.5f, 0}, {250, 1, 250}, {}}),
       {},
       "navigation: the boxes would fill more than 2097152 cells of the grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(build_navmesh(level()));
    auto built = build_navmesh(c.boxes, c.settings);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), c.error);
    EXPECT_FALSE(has_navmesh());
  }

  // A level tree whose root is scaled to 0 has no extent; a zero-size box among good ones is
  // harmless.
  auto root = create_object("Level");
  auto piece = create_object("Floor", root);
  piece->transform.set_position({0, -0.5f, 0});
  auto floor = piece->add_component<BoxCollider>();
  floor->size = {20, 1, 20};
  floor->is_static = true;
  root->transform.local_scale = Vec3::zero();
  auto scaled = build_navmesh_from(*root);
  ASSERT_FALSE(scaled);
  EXPECT_EQ(scaled.error(), no_ground);
  EXPECT_TRUE(build_navmesh(with({{0, 0, 0}, {0, 0, 0}, {}})));
}

// Agents meeting head-on in the open, and a ring of them closing on one point as pursuers
// close on the player: at every avoidance quality (out-of-range values clamp) they keep
// clear of each other and still get where they are going.
TEST_F(NavigationTest, AgentsKeepApartAtEveryAvoidanceQuality) {
  for (int quality : {-1, 0, 1, 2, 3, 4, 9}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    NavMeshSettings settings;
    settings.avoidance_quality = quality;
    ASSERT_TRUE(build_navmesh(level(), settings));
    std::vector<Ref<NavAgent>> agents;
    auto closest = [&] {
      float d = 1e9f;
      for (std::size_t i = 0; i < agents.size(); ++i) {
        for (std::size_t j = i + 1; j < agents.size(); ++j) {
          d = std::min(d, distance(agents[i]->transform().position(), agents[j]->transform().position()));
        }
      }
      return d;
    };

    agents = {agent({-8, 0, -5}), agent({4, 0, -5})};
    agents[0]->set_destination({4, 0, -5});
    agents[1]->set_destination({-8, 0, -5});
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
      rt.step();
      nearest = std::min(nearest, closest());
    }
    EXPECT_GT(nearest, 0.8f);  // two radii of 0.5
    for (const auto& a : agents) EXPECT_EQ(a->status(), NavAgent::Status::Arrived);
    for (const auto& a : agents) destroy(a->object().ref());
    rt.step();

    agents.clear();
    const Vec3 goal{-4, 0, -5};
    for (int k = 0; k < 8; ++k) {
      float angle = static_cast<float>(k) * 6.2831853f / 8;
      agents.push_back(agent(goal + Vec3{4 * std::cos(angle), 0, 4 * std::sin(angle)}));
    }
    nearest = 1e9f;
    for (int i = 0; i < 60 * 4; ++i) {
      for (const auto& a : agents) a->set_destination(goal);  // every frame, as pursuers do
      rt.step();
      nearest = std::min(nearest, closest());
    }
    EXPECT_GT(nearest, 0.7f);
    for (const auto& a : agents) EXPECT_LT(distance(a->transform().position(), goal), 2.5f);
    for (const auto& a : agents) destroy(a->object().ref());
    rt.step();
  }
}

}  // namespace
}  // namespace fps

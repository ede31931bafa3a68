// The arcade: release intervals, planets drifting, taps and contacts, the scrolling tile.

#include <gtest/gtest.h>

#include <vector>

#include "arcade/back_ground_repet.h"
#include "arcade/planet_manager.h"
#include "arcade/spawner.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "runtime/world.h"
#include "sim/testing.h"

namespace fps {
namespace {

// A spawner whose planets count themselves; the interval in use is read after each release.
struct Releases {
  explicit Releases(float start, float decrease, float min_time = 0.65f) {
    auto object = create_object("Spawner");
    object->transform.set_position(Vec3{2, 5, 3});
    spawner = object->add_component<Spawner>();
    // The callback holds `this`, so a Releases must not be copied or moved, and must live as long
    // as the runtime is stepped.
    spawner->Planets = Template{"Planet", [this](SceneObject& planet) {
                                  ++made;
                                  at = planet.transform.position();
                                }};
    // Set before the first step, so the spawner's first frame already works with these values.
    spawner->startTimebtwspawn = start;
    spawner->decreaseTime = decrease;
    spawner->minTime = min_time;
  }
  // Steps until `count` releases, noting the countdown each one set.
  std::vector<float> run(TestRuntime& rt, int count) {
    std::vector<float> used;
    // The frame limit ends the loop if releases stop; the list is then too short and the caller's
    // size check fails instead of the test hanging.
    for (int frame = 0; frame < 100000 && static_cast<int>(used.size()) < count; ++frame) {
      const int before = made;
      rt.step();
      if (made > before) used.push_back(spawner->timebtwspawn);
    }
    return used;
  }
  Ref<Spawner> spawner;
  int made = 0;
  Vec3 at;
};

TEST(Spawner, IntervalsShrinkByTheStepUntilAtOrBelowTheMinimum) {
  struct Case {
    float start, decrease;
    std::vector<float> intervals;
  };
  // The minimum, 0.65 by default, is a threshold and not a clamp. From 1.0 in steps of 0.1 the
  // interval reaches 0.7, still above it, so it shrinks once more to 0.6 and stays there. A step
  // of zero leaves the interval as it was.
  const std::vector<Case> cases = {
      {1.0f, 0.1f, {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.6f, 0.6f}},
      {0.8f, 0.0f, {0.8f, 0.8f, 0.8f, 0.8f}},
      {0.5f, 0.1f, {0.5f, 0.5f, 0.5f}},  // already below the minimum: never shrinks
  };
  for (const Case& c : cases) {
    TestRuntime rt;
    Releases releases(c.start, c.decrease);
    std::vector<float> used = releases.run(rt, static_cast<int>(c.intervals.size()));
    ASSERT_EQ(used.size(), c.intervals.size());
    // Repeated subtraction of 0.1 in floats is not exact, hence the tolerance.
    for (std::size_t i = 0; i < used.size(); ++i) EXPECT_NEAR(used[i], c.intervals[i], 1e-4) << c.start << " " << i;
  }
}

TEST(Spawner, ReleasesInTheFirstFrameAtItsPositionAndNothingWhileFrozen) {
  TestRuntime rt;
  Releases releases(1.0f, 0.1f);
  rt.step();
  EXPECT_EQ(releases.made, 1);
  EXPECT_TRUE(near(releases.at, Vec3{2, 5, 3}));
  set_time_scale(0);
  rt.advance(5);
  EXPECT_EQ(releases.made, 1);
  EXPECT_EQ(releases.spawner->timebtwspawn, 1.0f);  // the countdown stood still
  set_time_scale(1);
  // Just past the 1.0 countdown and well short of the 0.9 one that follows, so exactly one more
  // release is due.
  rt.advance(1.1);
  EXPECT_EQ(releases.made, 2);
}

TEST(Spawner, AFrozenStartReleasesNothingUntilTimeRuns) {
  TestRuntime rt;
  set_time_scale(0);
  // A frame runs frozen before the spawner exists, so the spawner's own first frame is frozen too.
  rt.step();
  Releases releases(1.0f, 0.1f);
  rt.step(30);
  EXPECT_EQ(releases.made, 0);
  set_time_scale(1);
  rt.step(2);
  EXPECT_EQ(releases.made, 1);
}

struct Planet {
  Planet() {
    target = create_object("Target");
    target->transform.set_position(Vec3{0, -4, 0});
    object = create_object("Planet");
    // In the plane the target is 3 across and 4 down, a path of 5 units. The z of 7 lets a test
    // see that the planet is brought to z 0.
    object->transform.set_position(Vec3{3, 0, 7});
    object->add_component<CircleCollider2D>();
    planet = object->add_component<PlanetManager>();
    planet->target = target;
    // This field acts as the speed in units per game second: the 5 units take 2.5 seconds.
    planet->distance = 2;
    planet->effect = Template{"Burst", [](SceneObject&) {}};
  }
  Ref<SceneObject> target, object;
  Ref<PlanetManager> planet;
};

TEST(PlanetManager, DriftsInThePlaneTowardsTheTargetAtItsSpeedInGameTime) {
  TestRuntime rt;
  Planet p;
  rt.step();  // starts; the first frame moves it already
  rt.advance(1);
  const Vec3 at = p.object->transform.position();
  EXPECT_EQ(at.z, 0);
  // Measured from the start point at z 0, since the drop to the plane is no part of the drift. One
  // frame plus one second is 61 frames of 1/60, so about 2.033 units at speed 2.
  EXPECT_NEAR(distance(at, Vec3{3, 0, 0}), 2 * (1 + 1.0f / 60), 1e-3);
  set_time_scale(0);
  rt.advance(1);
  EXPECT_TRUE(near(p.object->transform.position(), at));
  set_time_scale(1);
  // Far longer than the path needs, so overshooting or circling the target would show.
  rt.advance(10);  // it arrives and stays
  EXPECT_TRUE(near(p.object->transform.position(), Vec3{0, -4, 0}));
}

TEST(PlanetManager, ATapDestroysItLeavesTheEffectAndLogsTheScoreEvenWhileFrozen) {
  TestRuntime rt;
  Planet p;
  rt.step();
  set_time_scale(0);
  // Delivered straight to the planet, without a camera or a screen position. The score changes at
  // once; the object is checked after the next step.
  rt->world().deliver_tap(p.object);
  EXPECT_EQ(p.planet->score, 1);
  rt.step();
  EXPECT_FALSE(p.object);
  EXPECT_TRUE(find_object("Burst"));
  EXPECT_TRUE(rt.log().contains("1"));
  EXPECT_FALSE(rt.log().contains("Gameover"));
}

TEST(PlanetManager, ContactDestroysItWithGameover) {
  TestRuntime rt;
  Planet p;
  rt.step();
  rt->world().deliver_trigger_enter(p.object, p.target);
  rt.step();
  EXPECT_FALSE(p.object);
  EXPECT_EQ(rt.log().count("Gameover"), 1);
  EXPECT_FALSE(find_object("Burst"));
}

// Taps and contacts reaching one planet in the same physics step: the first one counts.
TEST(PlanetManager, ActsOnItsFirstEventOnly) {
  enum class Event { Tap, Contact };
  struct Case {
    std::vector<Event> events;
    int scores, gameovers;
  };
  // The two mixed cases hold the same events in opposite order, so only the order decides between
  // a score and a game over.
  const std::vector<Case> cases = {
      {{Event::Tap, Event::Contact}, 1, 0},
      {{Event::Contact, Event::Tap}, 0, 1},
      {{Event::Tap, Event::Tap}, 1, 0},
      {{Event::Contact, Event::Contact}, 0, 1},
  };
  for (const Case& c : cases) {
    TestRuntime rt;
    Planet p;
    rt.step();
    for (Event e : c.events) {
      if (e == Event::Tap) {
        rt->world().deliver_tap(p.object);
      } else {
        rt->world().deliver_trigger_enter(p.object, p.target);
      }
    }
    // All events are delivered before this step, so the second one comes before the frame that
    // clears the planet away.
    rt.step();
    EXPECT_EQ(rt.log().count("1"), c.scores);
    // A second tap that counted would log a score of 2.
    EXPECT_EQ(rt.log().count("2"), 0);
    EXPECT_EQ(rt.log().count("Gameover"), c.gameovers);
    // The effect goes with the score: a planet lost by contact leaves none.
    EXPECT_EQ(find_object("Burst") ? 1 : 0, c.scores);
  }
}

TEST(BackGroundRepet, ScrollsDownItsOwnAxisAndJumpsBackBelowTheEnd) {
  TestRuntime rt;
  auto tile = create_object("Tile");
  tile->transform.set_position(Vec3{1, 0, 4});
  auto scroll = tile->add_component<BackGroundRepet>();
  scroll->speed = 3;
  scroll->startY = 10;
  scroll->endY = -10;
  rt.step();
  rt.advance(1);
  // 61 frames at speed 3 give about -3.05.
  EXPECT_NEAR(tile->transform.position().y, -3 * (1 + 1.0f / 60), 1e-3);
  EXPECT_EQ(tile->transform.position().z, 4);  // z stays until the jump
  // Without the jump the tile would be near -10.55. It passes -10 after about 3.33 seconds,
  // restarts at 10 and has scrolled roughly half a unit since; the bound of 5 leaves ample room.
  rt.advance(2.5);
  const Vec3 after = tile->transform.position();
  EXPECT_GT(after.y, 5);  // jumped to 10 and scrolled on from there
  EXPECT_EQ(after.x, 1);
  // The jump keeps x but sets z to 0, although the tile began at 4.
  EXPECT_EQ(after.z, 0);
  set_time_scale(0);
  rt.advance(1);
  EXPECT_TRUE(near(tile->transform.position(), after));
}

TEST(BackGroundRepet, ATileBelowTheEndJumpsInItsFirstFrame) {
  TestRuntime rt;
  auto tile = create_object("Tile");
  tile->transform.set_position(Vec3{0, -20, 0});
  auto scroll = tile->add_component<BackGroundRepet>();
  scroll->speed = 1;
  scroll->startY = 10;
  scroll->endY = -10;
  rt.step();  // its first frame
  // One frame's scroll is 1/60, far more than the tolerance, so the frame must end on the jump
  // with no scroll after it.
  EXPECT_NEAR(tile->transform.position().y, 10, 1e-4);
}

}  // namespace
}  // namespace fps

// The civilian walking to its goal: arrival fails the level.

#include "combat/civil_controller.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::shown;

struct Civilian {
  Civilian(Vec3 start, Vec3 goal_at, int arrival, float speed) {
    goal = create_object("goal");
    goal->transform.set_position(goal_at);
    figure = create_object("civilian");
    figure->transform.set_position(start);
    civil = figure->add_component<CivilController>();
    civil->MoveToW = goal;
    civil->Distance = arrival;
    civil->speed = speed;
  }
  Ref<SceneObject> goal, figure;
  Ref<CivilController> civil;
};

TEST(CivilController, WalksInGameTimeAndFailsTheLevelOnArrival) {
  TestRuntime rt;
  testing::MissionManager level;
  Civilian civilian({0, 0, 0}, {0, 0, 10}, 2, 4);  // 8 units to walk: 2 s
  rt.step();
  EXPECT_TRUE(civilian.civil->MoveTowords);
  rt.advance(1);
  // One frame from the step and sixty from the advance: 61 * 4/60 is about 4.07 units.
  EXPECT_NEAR(civilian.figure->transform.position().z, 4 + 4.0f / 60, 1e-3);
  set_time_scale(0);
  rt.advance(1);  // frozen: it stands
  EXPECT_NEAR(civilian.figure->transform.position().z, 4 + 4.0f / 60, 1e-3);
  set_time_scale(1);
  // Just under 4 units remain before the arrival distance, about 1 s of walking, so the limit of 3
  // s leaves room.
  ASSERT_TRUE(rt.run_until([&] { return shown(level.failed); }, 3));
  EXPECT_FALSE(civilian.civil->MoveTowords);
  EXPECT_NEAR(civilian.figure->transform.position().z, 8, 4.0f / 60);  // it stops where it arrived
  // The failure itself stops the game clock.
  EXPECT_EQ(time_scale(), 0);
}

TEST(CivilController, StartingWithinTheDistanceFailsInTheFirstFrame) {
  TestRuntime rt;
  testing::MissionManager level;
  // The goal is 1 unit away and the arrival distance is 3, so it has arrived without walking.
  Civilian civilian({0, 0, 0}, {0, 0, 1}, 3, 1);
  rt.step();
  EXPECT_TRUE(shown(level.failed));
  EXPECT_FALSE(civilian.civil->MoveTowords);
}

TEST(CivilController, StartingResetsTheTimeScaleOfAPausedScene) {
  TestRuntime rt;
  set_time_scale(0);
  rt.step();
  // With 50 units to go at speed 1 there is no arrival in these two frames, so the test needs no
  // level manager.
  Civilian civilian({0, 0, 0}, {0, 0, 50}, 1, 1);
  rt.step();
  EXPECT_EQ(time_scale(), 1);
  rt.step();
  EXPECT_GT(civilian.figure->transform.position().z, 0);
}

TEST(CivilController, MovingAgainAfterArrivalFailsAgain) {
  TestRuntime rt;
  testing::MissionManager level;
  Civilian civilian({0, 0, 0}, {0, 0, 1}, 3, 1);
  rt.step();
  ASSERT_TRUE(shown(level.failed));
  // The panel is hidden by hand, so seeing it again proves a second failure. The civilian still
  // stands 1 unit from its goal, within the distance of 3, when CivMove sets it walking again.
  level.failed->set_active(false);
  civilian.civil->CivMove();
  rt.step();  // frozen by the failure, but the arrival test runs all the same
  EXPECT_TRUE(shown(level.failed));
  EXPECT_FALSE(civilian.civil->MoveTowords);
}

}  // namespace
}  // namespace fps

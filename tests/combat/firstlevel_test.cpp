// The box-in-zone mission.

#include "combat/firstlevel.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::shown;

// The box is moved only by the player walking into it, so the win depends on the push itself
// carrying the tagged box from z 2 to the zone at z 8.
TEST(firstlevel, TheBoxPushedIntoTheZoneCompletesTheLevel) {
  TestRuntime rt;
  testing::MissionManager level;
  testing::make_zone("zone", {0, 0, 8}, {4, 4, 2})->add_component<firstlevel>();
  testing::make_wall("floor", {0, -1.5f, 0}, {40, 1, 40});
  Ref<SceneObject> box = create_object("box");
  // The tag has to be set before the box reaches the zone, since the zone ignores untagged
  // objects.
  box->tag = kBoxTag;
  box->transform.set_position({0, 0, 2});
  Ref<PushableBody> pushable = box->add_component<PushableBody>();
  pushable->size = {1, 1, 1};
  testing::TestPlayer player;
  rt.step();
  ASSERT_TRUE(player.player->move(1, 0, 4));  // walks into the box and pushes it on
  ASSERT_TRUE(rt.run_until([&] { return shown(level.complete); }, 5));
  EXPECT_EQ(rt.log().count("hii"), 1);
  // From z 2 the box must have travelled more than 4 units, so a completion triggered at its
  // starting place would fail here.
  EXPECT_GT(box->transform.position().z, 6);
}

// Here the box is teleported in and out instead of pushed, which makes each entry an exact,
// separate event.
TEST(firstlevel, EveryEntryReportsAndTheRewardIsPaidOnce) {
  TestRuntime rt;
  testing::MissionManager level;
  testing::make_zone("zone", {0, 0, 0}, {2, 2, 2})->add_component<firstlevel>();
  Ref<SceneObject> box = create_object("box");
  box->tag = kBoxTag;
  box->transform.set_position({0, 0, 5});
  box->add_component<BoxCollider>();
  Ref<SceneObject> other = create_object("crate");
  other->transform.set_position({0, 0, 0});
  other->add_component<BoxCollider>();  // untagged: ignored
  // The crate stands in the zone during these steps while the box waits outside at z 5, so a line
  // in the log could come only from the crate.
  rt.step(2);
  EXPECT_FALSE(rt.log().contains("hii"));
  // Each pass steps once inside and once outside; without the step outside, the second placement
  // at the origin would not count as a new entry.
  for (int entry = 0; entry < 2; ++entry) {
    box->transform.set_position({0, 0, 0});
    rt.step();
    box->transform.set_position({0, 0, 5});
    set_time_scale(1);  // completion froze time; contacts wait for it to run
    rt.step();
  }
  EXPECT_EQ(rt.log().count("hii"), 2);
  EXPECT_TRUE(shown(level.complete));
  // Two entries were logged, so paying at each one would leave 1000 here, and not paying at all
  // would read as the default 0.
  EXPECT_EQ(settings().get_int("Total_Cash", 0), 500);
}

}  // namespace
}  // namespace fps

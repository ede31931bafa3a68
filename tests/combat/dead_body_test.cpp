// The dead body's frame count.

#include "combat/dead_body.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

TEST(DeadBody, GoesOnItsEightHundredSecondShownFrameShowingItsObject) {
  TestRuntime rt;
  Ref<SceneObject> after = testing::make_panel("blood", false);
  Ref<SceneObject> body = create_object("body");
  Ref<DeadBody> dead = body->add_component<DeadBody>();
  dead->DaedObject = after;
  body->set_active(false);
  rt.step(100);  // hidden frames do not count
  EXPECT_EQ(dead->i, 0);
  body->set_active(true);
  rt.step(400);
  set_time_scale(0);  // a paused game: the count goes on
  rt.step(401);
  EXPECT_EQ(dead->i, 801);
  EXPECT_TRUE(body);
  EXPECT_FALSE(after->active_self());
  rt.step();
  EXPECT_FALSE(body);
  EXPECT_TRUE(after->active_self());
}

TEST(DeadBody, WithoutAnObjectToShowItJustGoes) {
  TestRuntime rt;
  Ref<SceneObject> body = create_object("body");
  body->add_component<DeadBody>();
  rt.step(802);
  EXPECT_FALSE(body);
}

}  // namespace
}  // namespace fps

// Entry motion of panels and buttons: the start offset per motion, the move back on real
// time, what a hide in the middle does, and the completion options.

#include "game/tweens.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/time.h"
#include "sim/testing.h"
#include "tests/game/game_fixture.h"

namespace fps {
namespace {

using testing::make_object;
using testing::shown;

// Drives entry motions through show and hide: make_panel builds a hidden object resting at kRest,
// a test sets options on its tweens component, and set_active(true) puts the object at its offset
// and starts the move back. Positions are read right after that call, before a frame runs, and
// again once time has passed the motion's one second. Options are set before the show because
// showing is what starts the motion.
const Vec3 kRest{10, 20, 0};

// A hidden panel at its resting place, with an entry motion that runs when it is shown.
Ref<tweens> make_panel(Tweenbuttons motion) {
  // The false keeps the object hidden, so the motion is still unset when the component is added
  // and the test decides when the show happens.
  Ref<SceneObject> panel = make_object("panel", false);
  panel->transform.local_position = kRest;
  Ref<tweens> tween = panel->add_component<tweens>();
  tween->buttonTween = motion;
  return tween;
}

TEST(Tweens, StartOffsetPerMotion) {
  struct Case {
    Tweenbuttons motion;
    Vec3 start;
    bool moves;
  };
  // From kRest, slideToLeftSide starts at x = 10 - 1000 = -990 and bringToTop at y = 20 + 1000 =
  // 1020. inGameEndScroller has no offset yet still runs a tween, so its start equals the rest
  // while moves is true.
  const Case cases[] = {
      {Tweenbuttons::inGameEndScroller, kRest, true},
      {Tweenbuttons::slideToLeftSide, kRest + Vec3{-1000, 0, 0}, true},
      {Tweenbuttons::slideToRightSide, kRest + Vec3{1000, 0, 0}, true},
      {Tweenbuttons::bringToTop, kRest + Vec3{0, 1000, 0}, true},
      {Tweenbuttons::bringToDown, kRest + Vec3{0, -1000, 0}, true},
      {static_cast<Tweenbuttons>(5), kRest, false},  // not a motion: no offset, no tween
      {static_cast<Tweenbuttons>(-1), kRest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.motion));
    TestRuntime rt;
    Ref<tweens> tween = make_panel(c.motion);
    tween->object().set_active(true);
    EXPECT_TRUE(near(tween->transform().local_position, c.start));
    // startPos has to hold the resting place, not the offset one, because it is where the motion
    // ends.
    EXPECT_TRUE(near(tween->startPos, kRest));
    EXPECT_EQ(is_tweening(tween->object().ref()), c.moves);
    rt.advance(1.2);
    EXPECT_TRUE(near(tween->transform().local_position, kRest));
  }
}

TEST(Tweens, SlideFromTheRightSettlesInOneSecondWithAnOvershootWhileFrozen) {
  TestRuntime rt;
  Ref<tweens> tween = make_panel(Tweenbuttons::slideToRightSide);
  set_time_scale(0);
  rt.step();
  tween->object().set_active(true);
  float least_x = tween->transform().local_position.x;
  // The loop is bounded by real time because game time stands still at scale 0. It stops just
  // short of the end, with the panel still more than 0.5 units from rest.
  while (real_time() < 0.95) {
    rt.step();
    least_x = std::min(least_x, tween->transform().local_position.x);
  }
  EXPECT_FALSE(near(tween->transform().local_position, kRest, 0.5f));  // still on its way
  EXPECT_LT(least_x, kRest.x);  // in-out back: past the resting place before it settles
  rt.advance(0.1);
  EXPECT_TRUE(near(tween->transform().local_position, kRest));
  EXPECT_EQ(time_scale(), 0.0f);
}

TEST(Tweens, HidingMidMotionLeavesItAtRestAndTheNextShowStartsOver) {
  TestRuntime rt;
  Ref<tweens> tween = make_panel(Tweenbuttons::bringToDown);
  tween->object().set_active(true);
  rt.advance(0.4);
  tween->object().set_active(false);
  // The hide itself puts the panel back, with no frame in between. A panel left where it was would
  // carry a half-finished position into the next show.
  EXPECT_TRUE(near(tween->transform().local_position, kRest));
  rt.advance(1);
  EXPECT_TRUE(near(tween->transform().local_position, kRest));
  tween->object().set_active(true);
  EXPECT_TRUE(near(tween->transform().local_position, kRest + Vec3{0, -1000, 0}));
  rt.advance(1.1);
  EXPECT_TRUE(near(tween->transform().local_position, kRest));
}

TEST(Tweens, DelayHoldsTheOffset) {
  TestRuntime rt;
  Ref<tweens> tween = make_panel(Tweenbuttons::slideToLeftSide);
  tween->delaytime = 0.5f;
  tween->object().set_active(true);
  // The motion now ends 0.5 + 1 = 1.5 s after the show: 0.45 s is still inside the delay, and 0.45
  // + 1.1 = 1.55 s is past the end.
  rt.advance(0.45);
  EXPECT_TRUE(near(tween->transform().local_position, kRest + Vec3{-1000, 0, 0}));
  rt.advance(1.1);
  EXPECT_TRUE(near(tween->transform().local_position, kRest));
}

TEST(Tweens, ChildrenShowAfterTheMotionAndHideWithThePanel) {
  TestRuntime rt;
  Ref<tweens> tween = make_panel(Tweenbuttons::bringToTop);
  tween->onchild_obj = true;
  tween->ChildObjs = {make_object("child a", false), make_object("child b", false)};
  tween->object().set_active(true);
  rt.advance(0.5);
  EXPECT_FALSE(shown(tween->ChildObjs[0]));
  rt.advance(0.6);
  EXPECT_TRUE(shown(tween->ChildObjs[0]));
  EXPECT_TRUE(shown(tween->ChildObjs[1]));
  tween->object().set_active(false);
  EXPECT_FALSE(shown(tween->ChildObjs[0]));
  EXPECT_FALSE(shown(tween->ChildObjs[1]));
}

TEST(Tweens, DisableOnCompleteAndLateDisableHideAtRest) {
  TestRuntime rt;
  Ref<tweens> tween = make_panel(Tweenbuttons::slideToRightSide);
  tween->canDisableOnComplete = true;
  tween->object().set_active(true);
  rt.advance(1.1);
  EXPECT_FALSE(tween->object().active_self());
  EXPECT_TRUE(near(tween->transform().local_position, kRest));

  // Switched off before the second show, so that the hide checked below can come from lateDisable
  // alone, called 0.3 s into the motion.
  tween->canDisableOnComplete = false;
  tween->object().set_active(true);
  rt.advance(0.3);
  tween->lateDisable();
  EXPECT_FALSE(tween->object().active_self());
  EXPECT_TRUE(near(tween->transform().local_position, kRest));
}

}  // namespace
}  // namespace fps

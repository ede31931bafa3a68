// The move-to tween and its easing curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "sim/testing.h"

namespace fps {
namespace {

// Checks the easing curves as plain functions, then the move_to tween that applies them to an
// object's position. The curve tests need no runtime, while the tween tests share a fixture with a
// TestRuntime, a panel and a completion counter. They start a move, step frames of 1/60 s and read
// the position, is_tweening and the counter. Between them they pin down when a tween first moves,
// which clock it follows, and what ends it with or without its callback.
TEST(Ease, CurvesAtTheirEndsAndMiddle) {
  struct Case {
    Ease curve;
    float at_half;
  };
  // The In and Out values of a family add up to 1, as with InQuad 0.5 * 0.5 = 0.25 and OutQuad
  // 0.75, and each InOut curve passes through 0.5. Linear plus ten families of three gives the 31
  // entries.
  const Case cases[] = {
      {Ease::Linear, 0.5f},       {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
      {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
      {Ease::InOutQuint, 0.5f},   {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
      {Ease::InOutSine, 0.5f},    {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
      {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
      {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
      {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
      {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
      {Ease::InOutBounce, 0.5f},
  };
  ASSERT_EQ(std::size(cases), 31u);  // every curve of the enumeration, once
  for (const auto& c : cases) {
    int index = static_cast<int>(c.curve);
    // The ends are compared exactly, not nearly, because a finished tween has to land on its
    // target without a rounding error.
    EXPECT_EQ(ease(c.curve, 0), 0) << index;
    EXPECT_EQ(ease(c.curve, 1), 1) << index;
    EXPECT_NEAR(ease(c.curve, 0.5f), c.at_half, 1e-5) << index;
    EXPECT_EQ(ease(c.curve, -1), 0) << index;  // clamped
    EXPECT_EQ(ease(c.curve, 2), 1) << index;
  }
}

// The farthest each curve goes below 0 and above 1 on the way.
struct Reach {
  // Starting from 0 and 1 means a curve that stays in range reports exactly those, so only an
  // overshoot changes them.
  float low = 0;
  float high = 1;
};
Reach reach(Ease curve) {
  Reach r;
  for (int i = 0; i <= 10000; ++i) {
    float v = ease(curve, static_cast<float>(i) / 10000);
    r.low = std::min(r.low, v);
    r.high = std::max(r.high, v);
  }
  return r;
}

TEST(Ease, BackOvershootsByTenPercentBounceNever) {
  struct Case {
    Ease curve;
    float low, high;
  };
  // InOutBack leaves the range at both ends, by a tenth each, while InBack dips only below 0 and
  // OutBack rises only above 1.
  const Case cases[] = {
      {Ease::InBack, -0.1f, 1}, {Ease::OutBack, 0, 1.1f},  {Ease::InOutBack, -0.1f, 1.1f},
      {Ease::OutBounce, 0, 1},  {Ease::InOutBounce, 0, 1}, {Ease::InOutCubic, 0, 1},
  };
  for (const auto& c : cases) {
    Reach r = reach(c.curve);
    EXPECT_NEAR(r.low, c.low, 2e-3) << static_cast<int>(c.curve);
    EXPECT_NEAR(r.high, c.high, 2e-3) << static_cast<int>(c.curve);
  }
  EXPECT_GT(reach(Ease::OutElastic).high, 1.03f);
}

// Runs `fn` in its on_frame once, in the frame `frame` (to start tweens mid-frame).
class FrameHook : public Component {
 public:
  std::function<void()> fn;
  long frame = 0;

 protected:
  void on_frame() override {
    // Equality limits the call to a single frame, so `frame` has to be set to one that is still to
    // come. An empty fn is skipped, which lets the hook exist before it is armed.
    if (fn && frame_count() == frame) fn();
  }
};

class TweenTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the runtime is up before panel
  // creates its object.
  TestRuntime rt;
  Ref<SceneObject> panel = create_object("panel");
  int completions = 0;

  // Fields not set here keep the defaults of MoveTo, which the tests rely on: a linear curve, a
  // local target and game time. The callback counts in the fixture, so a test that needs a
  // separate count replaces on_complete.
  MoveTo to(Vec3 target, float duration = 1) {
    MoveTo move;
    move.position = target;
    move.duration = duration;
    move.on_complete = [this] { ++completions; };
    return move;
  }
  float x() const { return panel->transform.local_position.x; }
};

TEST_F(TweenTest, SlideOnRealTimeSettlesInOneSecondWhileTheGameIsFrozen) {
  set_time_scale(0);
  rt.step();
  panel->transform.local_position = {1000, 0, 0};
  MoveTo move = to({0, 0, 0});
  move.ignore_time_scale = true;
  move.ease = Ease::InOutBack;
  move_to(panel, move);
  EXPECT_TRUE(is_tweening(panel));

  float lowest = x();
  // The 59 frames stop one short of the 60 that make up the second, so the next step must both
  // land on the target and call back. A tenth past the end of a 1000 unit slide is about -100,
  // well below the -50 asked for.
  for (int i = 0; i < 59; ++i) {
    rt.step();
    lowest = std::min(lowest, x());
  }
  EXPECT_LT(lowest, -50);  // past the resting place before settling
  EXPECT_TRUE(is_tweening(panel));
  EXPECT_EQ(completions, 0);
  rt.step();
  EXPECT_EQ(panel->transform.local_position, (Vec3{0, 0, 0}));  // exactly on the target
  EXPECT_FALSE(is_tweening(panel));
  EXPECT_EQ(completions, 1);
  rt.advance(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(game_time(), 0);
}

TEST_F(TweenTest, GameTimeTweenStandsStillWhileFrozenAndWaitsOutItsDelay) {
  MoveTo move = to({10, 0, 0});
  move.delay = 0.5f;
  move_to(panel, move);
  rt.advance(0.45);
  EXPECT_EQ(x(), 0);  // still waiting
  set_time_scale(0);
  rt.advance(2);
  EXPECT_TRUE(is_tweening(panel));
  set_time_scale(1);
  // The frozen 2 s do not count, so game time is now 0.45 + 0.55 = 1 s: the 0.5 s delay is over
  // and the slide is half done. The next 0.55 s passes its end at 1.5 s.
  rt.advance(0.55);
  EXPECT_GT(x(), 0);
  EXPECT_LT(x(), 10);
  rt.advance(0.55);
  EXPECT_EQ(x(), 10);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenStartedDuringAFrameFirstMovesInTheNext) {
  rt.step();
  auto hook = create_object("hook")->add_component<FrameHook>();
  rt.step();  // the hook starts
  // The frame count is read after the hook has started, so the next step is the one in which it
  // starts the tween.
  hook->frame = frame_count() + 1;
  hook->fn = [&] { move_to(panel, to({60, 0, 0})); };
  rt.step();
  EXPECT_TRUE(is_tweening(panel));
  EXPECT_EQ(x(), 0);
  rt.step();
  EXPECT_NEAR(x(), 1, 1e-4);  // one 1/60 s frame of a linear 1 s slide over 60 units
}

TEST_F(TweenTest, TweenStartedByATapMovesFromTheNextFrame) {
  // Starting in the physics step is before the frame walk: still not moved in that frame.
  bool started = false;
  // The flag keeps the tween from being started twice if the physics step runs more than once in
  // frame 3.
  rt->add_physics_step([&](bool) {
    if (!started && frame_count() == 3) {
      started = true;
      move_to(panel, to({60, 0, 0}));
    }
  });
  // Two frames first, so that the step after the other object's tween is added is frame 3.
  rt.step(2);
  move_to(create_object("other"), to({1, 0, 0}));  // a runner of some other object in the walk
  rt.step();
  EXPECT_TRUE(started);
  EXPECT_EQ(x(), 0);
  rt.step();
  EXPECT_NEAR(x(), 1, 1e-4);
}

TEST_F(TweenTest, HidingOrDestroyingStopsWithoutCallback) {
  move_to(panel, to({10, 0, 0}));
  rt.advance(0.5);
  float halfway = x();
  panel->set_active(false);
  EXPECT_FALSE(is_tweening(panel));
  panel->set_active(true);  // not resumed by showing it again
  rt.advance(1);
  // Hiding drops the tween and leaves the panel where it stood, about 5 of the 10 units along,
  // with no snap to either end.
  EXPECT_EQ(x(), halfway);
  EXPECT_EQ(completions, 0);

  auto doomed = create_object("doomed");
  MoveTo move = to({10, 0, 0}, 0.1f);
  move_to(doomed, move);
  rt.step();
  destroy(doomed);
  rt.advance(1);
  EXPECT_FALSE(doomed);
  EXPECT_EQ(completions, 0);

  // The panel starts about 5 units along here and would end at 20 if stop_tweens had no effect.
  move_to(panel, to({20, 0, 0}));
  rt.advance(0.5);
  stop_tweens(panel);
  rt.advance(1);
  EXPECT_LT(x(), 20);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, DestroyedInTheFrameItWouldFinishDoesNotCallBack) {
  // The first move shows that a 1/60 s motion finishes and calls back in a single frame. The
  // missing second call can therefore be put down to the destroy, not to the timing.
  move_to(panel, to({10, 0, 0}, 1.0f / 60));
  rt.step();  // one frame is the whole motion
  EXPECT_EQ(completions, 1);

  move_to(panel, to({0, 0, 0}, 1.0f / 60));
  destroy(panel);  // marked: the object answers until the end of the frame, but its tween stops
  rt.step();
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, SecondMoveReplacesTheFirstAndCallbacksMayChainOrHide) {
  int first_done = 0;
  MoveTo first = to({100, 0, 0});
  first.on_complete = [&] { ++first_done; };
  move_to(panel, first);
  rt.advance(0.5);
  move_to(panel, to({0, 5, 0}, 0.5f));
  rt.advance(1);
  // The replaced move is dropped without its callback, so the one completion counted belongs to
  // the second move.
  EXPECT_EQ(first_done, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(panel->transform.local_position.y, 5);

  // A callback that starts the way back, whose own callback hides the object.
  MoveTo out = to({50, 0, 0}, 0.5f);
  out.on_complete = [&] {
    ++completions;
    MoveTo back = to({0, 0, 0}, 0.5f);
    // The outer callback has returned by the time this runs, so it may use only fixture members,
    // reached through this, and not locals such as `back`.
    back.on_complete = [&] {
      ++completions;
      panel->set_active(false);
    };
    move_to(panel, back);
  };
  move_to(panel, out);
  rt.advance(0.5);
  // The 30th frame lands on 50, and the way back, started by that frame's callback, has not moved
  // yet.
  EXPECT_EQ(x(), 50);
  EXPECT_TRUE(is_tweening(panel));
  rt.advance(0.6);
  EXPECT_EQ(x(), 0);
  EXPECT_FALSE(panel->active_self());
  // One completion from the replacing move, one from the way out and one from the way back.
  EXPECT_EQ(completions, 3);
}

TEST_F(TweenTest, WorldPositionTargetUnderAMovedParent) {
  auto parent = create_object("parent");
  parent->transform.local_position = {100, 0, 0};
  auto child = create_object("child", parent);
  MoveTo move = to({110, 0, 0}, 0.5f);
  move.local = false;
  move_to(child, move);
  rt.advance(0.6);
  EXPECT_TRUE(near(child->transform.position(), {110, 0, 0}));
  // The world target of 110 minus the parent's 100 leaves a local position of 10.
  EXPECT_TRUE(near(child->transform.local_position, {10, 0, 0}));
}

TEST_F(TweenTest, HiddenObjectsTweenWaitsUntilItIsShown) {
  panel->set_active(false);
  move_to(panel, to({10, 0, 0}, 0.5f));
  // Twice the duration passes while the panel is hidden and none of it counts. Unlike a running
  // tween, which a hide drops, one started on a hidden object is kept and plays in full after the
  // show.
  rt.advance(1);
  EXPECT_EQ(x(), 0);
  EXPECT_TRUE(is_tweening(panel));
  panel->set_active(true);
  rt.advance(0.6);
  EXPECT_EQ(x(), 10);
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace fps

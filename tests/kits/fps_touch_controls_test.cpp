// The kit's touch controls, finger by finger: stick, look pad and fire held at once by three
// fingers, each lifted finger ending only its own gesture, fingers off the controls ending as
// taps, and hidden controls letting every finger go.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "sim/testing.h"

namespace fps {
namespace {

// The gameplay scene's layout on the reference screen: stick bottom left, look pad right of
// the middle, fire bottom right lying over the look pad's lower right edge.
constexpr ScreenPoint kOnStick{160, 160};
constexpr ScreenPoint kOnPad{900, 300};
constexpr ScreenPoint kOnFire{1180, 140};
constexpr ScreenPoint kFireOverPad{1120, 200};  // inside both the fire button and the look pad
constexpr ScreenPoint kOffControls{640, 650};

Ref<SceneObject> widget(const Ref<SceneObject>& parent, const std::string& name, Vec2 centre, Vec2 size) {
  auto object = create_object(name, parent);
  auto layout = object->add_component<RectTransform>();
  layout->anchor = {0, 0};
  layout->size = size;
  object->transform.local_position = {centre.x, centre.y, 0};
  return object;
}

struct Controls {
  Controls() {
    body = create_object("Player");
    body->tag = "Player";
    Ref<CharacterBody> capsule = body->add_component<CharacterBody>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    player = body->add_component<FpsPlayer>();
    weapon = body->add_component<FpsWeapon>();
    auto canvas = create_object("canvas");
    canvas->add_component<Canvas>();
    object = create_object("TouchControls", canvas);
    object->add_component<RectTransform>()->stretch = true;
    player->touch_controls = object;
    touch = object->add_component<FpsTouchControls>();
    touch->player = player;
    touch->weapon = weapon;
    touch->stick = widget(object, "MoveStick", {160, 160}, {220, 220});
    touch->look_pad = widget(object, "LookPad", {940, 300}, {420, 380});
    touch->fire = widget(object, "Fire", {1180, 140}, {160, 160});
  }
  Vec3 position() const { return body->transform.position(); }

  Ref<SceneObject> body, object;
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
  Ref<FpsTouchControls> touch;
};

void finger(BareTestRuntime& rt, int id, TouchEvent::Phase phase, ScreenPoint at) {
  rt->input().touch(TouchEvent{id, phase, at});
}

TEST(FpsTouchControls, ThreeFingersHoldStickLookAndFireAtOnceAndEachLiftEndsItsOwn) {
  TestRuntime rt;
  Controls c;
  rt.step();
  const Vec3 start = c.position();
  finger(rt, 0, TouchEvent::Phase::Began, kOnStick);
  finger(rt, 1, TouchEvent::Phase::Began, kOnPad);
  finger(rt, 2, TouchEvent::Phase::Began, kOnFire);
  rt.step();
  EXPECT_EQ(c.touch->fingers(), 3);
  EXPECT_EQ(c.weapon->shots_fired, 1);  // the held button fires at once
  // The stick pushed fully forward, the look pad dragged 40 units right: 10 degrees.
  finger(rt, 0, TouchEvent::Phase::Moved, {kOnStick.x, kOnStick.y + 110});
  finger(rt, 1, TouchEvent::Phase::Moved, {kOnPad.x + 40, kOnPad.y});
  rt.step();
  EXPECT_NEAR(c.player->yaw(), 10, 1e-3);
  rt.advance(1);
  EXPECT_TRUE(c.player->moving());
  const Vec3 walked = c.position();
  // About a second at walking speed, along the turned facing (forward is +z at yaw 0).
  EXPECT_NEAR(std::hypot(walked.x - start.x, walked.z - start.z), c.player->walk_speed, 0.5f);
  EXPECT_GT(walked.x, start.x);
  // Held fire: one shot per interval, about ten in that second.
  EXPECT_GE(c.weapon->shots_fired, 9);
  EXPECT_LE(c.weapon->shots_fired, 13);
  EXPECT_TRUE(rt->input().taps().empty());

  // Lifting the fire finger stops only the firing.
  finger(rt, 2, TouchEvent::Phase::Ended, kOnFire);
  rt.step();
  const int shots = c.weapon->shots_fired;
  EXPECT_TRUE(rt->input().taps().empty());  // a claimed finger makes no tap
  finger(rt, 1, TouchEvent::Phase::Moved, {kOnPad.x + 80, kOnPad.y});
  rt.advance(0.5);
  EXPECT_EQ(c.weapon->shots_fired, shots);
  EXPECT_NEAR(c.player->yaw(), 20, 1e-3);
  EXPECT_TRUE(c.player->moving());
  EXPECT_EQ(c.touch->fingers(), 2);

  // Lifting the stick's finger stops the walk; the look finger still turns.
  finger(rt, 0, TouchEvent::Phase::Ended, {kOnStick.x, kOnStick.y + 110});
  rt.step();
  EXPECT_FALSE(c.player->moving());
  const Vec3 stood = c.position();
  finger(rt, 1, TouchEvent::Phase::Moved, {kOnPad.x + 120, kOnPad.y - 40});
  rt.advance(0.5);
  EXPECT_EQ(c.position(), stood);
  EXPECT_NEAR(c.player->yaw(), 30, 1e-3);
  EXPECT_NEAR(c.player->pitch(), -10, 1e-3);
  finger(rt, 1, TouchEvent::Phase::Ended, {kOnPad.x + 120, kOnPad.y - 40});
  rt.step();
  EXPECT_EQ(c.touch->fingers(), 0);
  EXPECT_TRUE(rt->input().taps().empty());
}

TEST(FpsTouchControls, FireOverThePadFiresAndSlidingOffStopsWithoutATap) {
  TestRuntime rt;
  Controls c;
  rt.step();
  finger(rt, 4, TouchEvent::Phase::Began, kFireOverPad);
  rt.step();
  EXPECT_EQ(c.weapon->shots_fired, 1);
  EXPECT_NEAR(c.player->yaw(), 0, 1e-3);
  // Off the button and onto the pad: the firing ends, the finger does not start looking.
  finger(rt, 4, TouchEvent::Phase::Moved, {kFireOverPad.x - 100, kFireOverPad.y});
  rt.advance(0.5);
  EXPECT_EQ(c.weapon->shots_fired, 1);
  EXPECT_NEAR(c.player->yaw(), 0, 1e-3);
  finger(rt, 4, TouchEvent::Phase::Ended, {kFireOverPad.x - 100, kFireOverPad.y});
  rt.step();
  EXPECT_TRUE(rt->input().taps().empty());
}

TEST(FpsTouchControls, AFingerOffTheControlsIsATapAndHiddenControlsLetEveryFingerGo) {
  TestRuntime rt;
  Controls c;
  rt.step();
  finger(rt, 0, TouchEvent::Phase::Began, kOffControls);
  rt.step();
  EXPECT_EQ(c.touch->fingers(), 0);
  EXPECT_TRUE(rt->input().taps().empty());  // not yet: a tap is where the finger is lifted
  finger(rt, 0, TouchEvent::Phase::Ended, {kOffControls.x + 5, kOffControls.y});
  rt.step();
  ASSERT_EQ(rt->input().taps().size(), 1u);
  EXPECT_EQ(rt->input().taps()[0].x, kOffControls.x + 5);

  finger(rt, 1, TouchEvent::Phase::Began, kOnStick);
  finger(rt, 2, TouchEvent::Phase::Began, kOnFire);
  rt.step();
  finger(rt, 1, TouchEvent::Phase::Moved, {kOnStick.x, kOnStick.y + 110});
  rt.advance(0.3);
  ASSERT_TRUE(c.player->moving());
  // A pause hides the controls: every gesture ends, and the fingers still down do nothing
  // when the controls come back.
  c.object->set_active(false);
  rt.step();
  EXPECT_FALSE(c.player->moving());
  c.object->set_active(true);
  const int shots = c.weapon->shots_fired;
  finger(rt, 1, TouchEvent::Phase::Moved, {kOnStick.x + 50, kOnStick.y + 110});
  rt.advance(0.5);
  EXPECT_EQ(c.touch->fingers(), 0);
  EXPECT_EQ(c.weapon->shots_fired, shots);
  EXPECT_FALSE(c.player->moving());
}

}  // namespace
}  // namespace fps

// Animators: states by name, transitions on bool parameters, timed events in game time,
// through platform/animation.h only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/time.h"
#include "runtime/testing.h"

namespace fps {
namespace {

// The enemy's controller: runs, shoots (firing at 0.22 s into each 0.5 s loop), idles, dies.
std::shared_ptr<AnimatorController> soldier() {
  auto c = std::make_shared<AnimatorController>();
  c->states = {
      {"Idle2 0", 1, true, 1, {}},
      {"Run", 0.8f, true, 1, {}},
      {"ShotRifle1", 0.5f, true, 1, {{0.22f, "DoFire"}}},
      {"Die", 1, false, 1, {{0, "Fall"}, {1, "Dead"}}},
  };
  c->parameters = {{"InShootRange", false}, {"Dead", false}};
  c->transitions = {
      {"Run", "ShotRifle1", "InShootRange", true},
      {"ShotRifle1", "Run", "InShootRange", false},
      {"", "Die", "Dead", true},
  };
  c->default_state = "Run";
  return c;
}

class AnimationTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;
  std::vector<std::string> fired;

  Ref<Animator> animator(const std::string& name = "Soldier") {
    auto a = create_object(name)->add_component<Animator>();
    a->controller = soldier();
    for (const char* event : {"DoFire", "Fall", "Dead"}) {
      a->on_event(event, [this, event] { fired.push_back(event); });
    }
    return a;
  }
  // Into the shooting state, as an enemy in range does.
  static void shoot(const Ref<Animator>& a) {
    a->set_bool("InShootRange", true);
    a->play("ShotRifle1");
  }
  // Frames of 1/20 s: the state times land on round values.
  void seconds(double s) { rt.advance(s, 20); }
};

TEST_F(AnimationTest, EventFiresAtItsTimeInEveryLoopOfALoopingState) {
  auto a = animator();
  shoot(a);
  seconds(0.2);
  EXPECT_TRUE(fired.empty());
  seconds(0.05);  // 0.25 s into the state
  EXPECT_EQ(fired, std::vector<std::string>{"DoFire"});
  seconds(0.45);  // 0.7 s: the second loop's 0.22 s is still ahead
  EXPECT_EQ(fired.size(), 1u);
  seconds(0.05);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_NEAR(a->state_time(), 0.25f, 1e-4f);

  // Game time: nothing while frozen.
  set_time_scale(0);
  seconds(2);
  EXPECT_EQ(fired.size(), 2u);
  set_time_scale(1);
  seconds(2);  // four more loops
  EXPECT_EQ(fired.size(), 6u);

  // A frame longer than a loop still fires once per loop.
  a->play("Run");
  shoot(a);
  fired.clear();
  rt.step(1, 0.3);  // the runtime's longest step is 1/3 s
  rt.step(1, 0.3);
  EXPECT_EQ(fired.size(), 1u);
  rt.step(1, 0.3);  // 0.9 s in: the second loop's 0.75 s passed
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(AnimationTest, AnUnscaledAnimatorPlaysOnWhileTheGameIsFrozen) {
  auto game = animator("Game");
  auto effect = animator("Effect");
  effect->update_mode = Animator::UpdateMode::UnscaledTime;
  shoot(game);
  shoot(effect);
  set_time_scale(0);
  seconds(0.3);
  EXPECT_EQ(game->state_time(), 0.0f);
  EXPECT_NEAR(effect->state_time(), 0.3f, 1e-4f);
  EXPECT_EQ(fired, std::vector<std::string>{"DoFire"});  // the effect's, at 0.22 s
  set_time_scale(0.5f);
  seconds(0.1);  // real time: 0.1 s for the effect, half of it for the game
  EXPECT_NEAR(game->state_time(), 0.05f, 1e-4f);
  EXPECT_NEAR(effect->state_time(), 0.4f, 1e-4f);
}

TEST_F(AnimationTest, PlayingTheStateThatPlaysDoesNotRestartIt) {
  auto a = animator();
  EXPECT_EQ(a->current_state(), "Run");  // the default state
  shoot(a);
  seconds(0.2);
  a->play("ShotRifle1");  // what an enemy asks for every frame it stands in range
  seconds(0.05);
  EXPECT_EQ(fired, std::vector<std::string>{"DoFire"});
  EXPECT_NEAR(a->state_time(), 0.25f, 1e-4f);
}

TEST_F(AnimationTest, TransitionsFollowTheBoolParameters) {
  auto a = animator();
  seconds(0.1);
  EXPECT_EQ(a->current_state(), "Run");
  a->set_bool("InShootRange", true);
  EXPECT_EQ(a->current_state(), "Run");  // taken in the next motion step
  EXPECT_TRUE(a->get_bool("InShootRange"));
  rt.step();
  EXPECT_EQ(a->current_state(), "ShotRifle1");
  seconds(0.5);
  EXPECT_EQ(a->current_state(), "ShotRifle1");
  a->set_bool("InShootRange", false);
  rt.step();
  EXPECT_EQ(a->current_state(), "Run");

  // From any state; a non-looping state holds its end, its events fire once each.
  a->set_bool("Dead", true);
  seconds(3);
  EXPECT_EQ(a->current_state(), "Die");
  EXPECT_EQ(fired, (std::vector<std::string>{"DoFire", "Fall", "Dead"}));  // the shooting loop, then dying
  EXPECT_NEAR(a->state_time(), 1, 1e-4f);
}

TEST_F(AnimationTest, UnknownStateOrParameterIsLoggedOnceAndIgnored) {
  auto a = animator();
  for (int i = 0; i < 3; ++i) {
    a->play("Dance");
    a->set_bool("InRange", false);
    rt.step();
  }
  EXPECT_EQ(rt.log().count("animator Soldier: unknown state \"Dance\""), 1);
  EXPECT_EQ(rt.log().count("animator Soldier: unknown parameter \"InRange\""), 1);
  EXPECT_EQ(a->current_state(), "Run");
  EXPECT_FALSE(a->get_bool("InRange"));

  // An event nobody listens to is logged once too.
  auto b = create_object("Quiet")->add_component<Animator>();
  b->controller = soldier();
  shoot(b);
  seconds(2);
  EXPECT_EQ(rt.log().count("animator Quiet: no handler for event \"DoFire\""), 1);
}

TEST_F(AnimationTest, AHandlerThatChangesTheStateEndsTheOldOnesStep) {
  auto a = animator();
  a->on_event("DoFire", [a]() mutable { a->play("Idle2 0"); });
  shoot(a);
  rt.step(1, 0.3);  // DoFire at 0.22 switches to idle; the rest of the frame is dropped
  EXPECT_EQ(fired, std::vector<std::string>{"DoFire"});
  EXPECT_EQ(a->current_state(), "Idle2 0");
  EXPECT_EQ(a->state_time(), 0);
  rt.step(1, 0.3);
  EXPECT_NEAR(a->state_time(), 0.3f, 1e-4f);
}

// An event handler that swaps the controller drops the last reference to the one whose
// state and event are being walked (run under the address sanitizer, a use after free
// before). The new controller is taken up at once and the step ends; the handlers bound
// after it still run.
TEST_F(AnimationTest, AHandlerThatReplacesTheControllerTakesUpTheNewOneAtOnce) {
  auto a = animator();
  auto walker = std::make_shared<AnimatorController>();
  walker->states = {{"Stand", 1, true, 1, {}}, {"Walk", 1, true, 1, {{0.5f, "Step"}}}};
  walker->parameters = {{"Fast", false}};
  std::string seen;
  a->on_event("DoFire", [a, &seen, walker]() mutable {
    a->controller = walker;
    a->play("Walk");
    a->set_bool("Fast", true);
    seen = a->current_state();
  });
  a->on_event("DoFire", [this] { fired.push_back("after"); });
  a->on_event("Step", [this] { fired.push_back("Step"); });
  shoot(a);  // the animator holds the only references to its soldier controller
  rt.step(1, 0.3);
  EXPECT_EQ(fired, (std::vector<std::string>{"DoFire", "after"}));
  EXPECT_EQ(seen, "Walk");
  EXPECT_EQ(a->current_state(), "Walk");
  EXPECT_TRUE(a->get_bool("Fast"));
  EXPECT_FALSE(a->get_bool("InShootRange"));  // a parameter of the old controller: logged
  EXPECT_EQ(a->state_time(), 0);
  rt.step(1, 0.3);
  rt.step(1, 0.3);
  EXPECT_EQ(fired, (std::vector<std::string>{"DoFire", "after", "Step"}));
}

TEST_F(AnimationTest, AHiddenAnimatorStandsAndGoesOnWhereItStood) {
  auto a = animator();
  shoot(a);
  seconds(0.2);
  a->object().set_active(false);
  seconds(1);
  EXPECT_TRUE(fired.empty());
  a->object().set_active(true);
  seconds(0.05);
  EXPECT_EQ(fired, std::vector<std::string>{"DoFire"});
}

}  // namespace
}  // namespace fps

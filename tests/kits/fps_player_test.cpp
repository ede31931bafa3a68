// The kit's player: damage and the death fade, walking on the character body, looking,
// and the touch controls that gate moving and firing.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "sim/testing.h"

namespace fps {
namespace {

// Builds a player with a capsule body, camera, fade image and hurt sound, and tests it by calling
// its methods and stepping frames of 1/60 s. Damage lowers health, and a lethal hit starts a fade
// that ends in the player_died call, counted in deaths. Moves are timed requests carried out by
// later frames, while turning and damage show their result at once. Each test constructs the
// TestRuntime first and the Player after it.
struct Player {
  Player() {
    body = create_object("Player");
    body->tag = "Player";
    Ref<CharacterBody> capsule = body->add_component<CharacterBody>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    camera = create_object("camera", body);
    camera->transform.local_position = {0, 0.6f, 0};
    player = body->add_component<FpsPlayer>();
    player->camera = camera;
    Ref<SceneObject> fade_object = create_object("fade");
    // The image starts hidden and fully transparent, so a test can tell that death both shows it
    // and raises its alpha.
    fade_object->set_active(false);
    player->fade = fade_object->add_component<Image>();
    player->fade->color = {0, 0, 0, 0};
    hurt = create_object("HurtSound", body)->add_component<AudioSource>();
    hurt->clip = AudioClip{"hurt", 0.35f};
    player->hurt_sound = hurt;
    // The callback captures this, so the fixture has to stay at the same address while frames run
    // and the call may still come.
    FpsKit::calls->player_died = [this] { ++deaths; };
  }
  Ref<SceneObject> body, camera;
  Ref<FpsPlayer> player;
  Ref<AudioSource> hurt;
  int deaths = 0;
};

TEST(FpsPlayer, DamageSteps) {
  struct Case {
    float amount;
    float health_after;
    int hits;
  };
  // Nothing that is not a finite positive amount counts as a hit.
  const Case cases[] = {{30, 70, 1},        {0, 100, 0}, {-5, 100, 0}, {NAN, 100, 0},
                        {INFINITY, 100, 0}, {100, 0, 1}, {250, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    TestRuntime rt;
    Player p;
    p.player->apply_damage(c.amount, {}, false);
    EXPECT_FLOAT_EQ(p.player->health, c.health_after);
    EXPECT_EQ(p.player->hits_taken, c.hits);
    EXPECT_EQ(p.player->dead(), c.health_after <= 0);
    // The hurt sound comes with every hit that lands, and with nothing else.
    EXPECT_EQ(rt.log().count("audio: play hurt"), c.hits);
    // A second hit of 10 sounds again on a living player but not on a dead one. After 30 the count
    // goes from 1 to 2; after 100 it stays at 1.
    p.player->apply_damage(10, {}, false);
    EXPECT_EQ(rt.log().count("audio: play hurt"), c.hits + (p.player->dead() ? 0 : 1));
  }
}

TEST(FpsPlayer, TheDeathFadeDarkensOverItsTimeCallsOnceAndHidesASecondLater) {
  TestRuntime rt;
  Player p;
  rt.step();
  // The first hit leaves 40 health and the second takes it to 0, so death comes from the second
  // call and hits_taken ends at 2.
  p.player->apply_damage(60, {}, true);
  p.player->apply_damage(60, {}, false);
  EXPECT_TRUE(p.player->fade->object().active_self());
  EXPECT_EQ(p.player->fade->color.a, 0);
  // Half the alpha after 36 frames means the whole fade lasts 72 frames, or 1.2 s.
  rt.step(36);  // 0.6 s
  EXPECT_NEAR(p.player->fade->color.a, 0.5f, 1e-3);
  set_time_scale(0);
  rt.step(30);  // a paused game stops the fade
  EXPECT_NEAR(p.player->fade->color.a, 0.5f, 1e-3);
  set_time_scale(1);
  // The 30 frozen frames do not count, so this makes 36 + 35 = 71 frames of fading, one short of
  // the end. The call must then come within 0.05 s, which is three frames.
  rt.step(35);  // 1.18 s of fading
  EXPECT_EQ(p.deaths, 0);
  ASSERT_TRUE(rt.run_until([&] { return p.deaths == 1; }, 0.05));
  EXPECT_FLOAT_EQ(p.player->fade->color.a, 1);
  // The black image stays for 60 frames after the call: still shown after 59, hidden by the next
  // one.
  rt.step(59);
  EXPECT_TRUE(p.player->fade->object().active_self());
  rt.step();
  EXPECT_FALSE(p.player->fade->object().active_self());
  rt.advance(3);
  EXPECT_EQ(p.deaths, 1);
  EXPECT_EQ(p.player->hits_taken, 2);
}

TEST(FpsPlayer, WithoutAFadeImageTheCallStillComes) {
  TestRuntime rt;
  Player p;
  // With no image there is nothing to darken, yet the 1.2 s wait still runs, and player_died comes
  // within the 1.3 s below.
  p.player->fade = {};
  rt.step();
  p.player->restart();
  p.player->restart();  // one fade at a time
  rt.advance(1.3);
  EXPECT_EQ(p.deaths, 1);
}

TEST(FpsPlayer, WalksAtItsSpeedForTheDurationAndStopsAtWalls) {
  TestRuntime rt;
  Player p;
  rt.step();
  // The arguments are forward, right and seconds. One second forward ends at z = 4, so the walking
  // speed is 4 units a second, and the extra second of stepping shows that the move ends by
  // itself.
  ASSERT_TRUE(p.player->move(1, 0, 1));
  EXPECT_TRUE(p.player->moving());
  rt.advance(2);
  EXPECT_FALSE(p.player->moving());
  EXPECT_TRUE(near(p.body->transform.position(), {0, 0, 4}, 1e-3f));

  p.player->turn(90, 0);  // facing +x: forward is +x, right is -z
  // Half a second to the right covers 2 units along -z, from z = 4 to z = 2.
  ASSERT_TRUE(p.player->move(0, 1, 0.5f));
  rt.advance(1);
  EXPECT_TRUE(near(p.body->transform.position(), {0, 0, 2}, 1e-3f));

  // A wall 3 units ahead: the body stops at it (its radius away from the surface).
  Ref<SceneObject> wall = create_object("wall");
  wall->transform.set_position({3.5f, 0, 2});
  Ref<BoxCollider> box = wall->add_component<BoxCollider>();
  box->size = {1, 4, 10};
  box->is_static = true;
  ASSERT_TRUE(p.player->move(1, 0, 2));
  rt.advance(2.5);
  // The wall's near face is at 3.5 - 0.5 = 3, and the capsule radius of 0.4 leaves the centre at
  // 2.6. Without the wall, two seconds would have carried it 8 units.
  EXPECT_NEAR(p.body->transform.position().x, 2.6f, 0.05f);
}

TEST(FpsPlayer, HiddenTouchControlsStopMovingAndFiring) {
  TestRuntime rt;
  Player p;
  Ref<SceneObject> controls = create_object("touchcontrols");
  p.player->touch_controls = controls;
  // Nothing in the test ties the weapon to the player except that both sit on the same object.
  Ref<FpsWeapon> weapon = p.body->add_component<FpsWeapon>();
  rt.step();
  ASSERT_TRUE(p.player->move(1, 0, 5));
  rt.advance(0.5);
  controls->set_active(false);
  // Taken right after the hide and before another frame, so even one more frame of walking would
  // break the exact comparison below.
  const Vec3 stood = p.body->transform.position();
  rt.advance(1);
  EXPECT_EQ(p.body->transform.position(), stood);  // the move under way stopped
  EXPECT_FALSE(p.player->move(1, 0, 1));
  EXPECT_FALSE(weapon->fire());
  EXPECT_EQ(weapon->shots_fired, 0);
  p.player->turn(30, 10);  // looking is still allowed
  EXPECT_NEAR(p.player->yaw(), 30, 1e-3);
  controls->set_active(true);
  EXPECT_TRUE(p.player->move(1, 0, 1));
  EXPECT_TRUE(weapon->fire());
}

TEST(FpsPlayer, ADeadPlayerNeitherMovesNorFires) {
  TestRuntime rt;
  Player p;
  Ref<FpsWeapon> weapon = p.body->add_component<FpsWeapon>();
  rt.step();
  p.player->move(1, 0, 5);
  p.player->apply_damage(100, {}, false);
  // No frame has run since the lethal hit: death cancels the five-second move inside apply_damage.
  EXPECT_FALSE(p.player->moving());
  EXPECT_FALSE(p.player->move(1, 0, 1));
  EXPECT_FALSE(weapon->fire());
}

TEST(FpsPlayer, LooksByYawAndClampedPitchAndAimsAtPoints) {
  TestRuntime rt;
  Player p;
  rt.step();
  p.player->turn(-30, 20);
  // Yaw wraps into a positive turn, so -30 reads as 330, while pitch keeps its sign and is clamped
  // instead.
  EXPECT_NEAR(p.player->yaw(), 330, 1e-3);
  EXPECT_NEAR(p.player->pitch(), 20, 1e-4);
  EXPECT_GT(p.player->look_direction().y, 0);  // pitch up looks up
  p.player->turn(0, 200);
  EXPECT_FLOAT_EQ(p.player->pitch(), p.player->max_pitch);

  struct Case {
    Vec3 point;
  };
  const Case cases[] = {{{0, 0.6f, 10}}, {{10, 0.6f, 0}}, {{-5, 5.6f, -5}}, {{3, -2, 4}}};
  for (const Case& c : cases) {
    // The cases share one player, so each aim starts from the direction the last one left, and the
    // first from the clamped pitch. A turn that was merely added to the old angles would fail
    // here.
    p.player->aim_at(c.point);
    Vec3 want = (c.point - p.player->eye()).normalized();
    EXPECT_TRUE(near(p.player->look_direction(), want, 1e-3f));
    EXPECT_NEAR(p.body->transform.up().y, 1, 1e-5);  // the body stays upright
  }
}

TEST(FpsPlayer, TouchLooksNearAnEnemyInSightAreSlowedAndPulledTowardsIt) {
  // The enemy stands about 5.7 degrees right of the crosshair, its middle at eye height.
  struct Case {
    const char* what;
    Vec3 enemy;
    bool wall;
    bool assist;
    float look;       // degrees of yaw asked for
    float yaw_after;  // degrees of yaw turned
  };
  const float slow = FpsPlayer::kAssistSlow, pull = FpsPlayer::kAssistPull;
  // Inside the cone the look is scaled by kAssistSlow, and a pull of kAssistPull times its size is
  // added towards the enemy, whichever way the finger went. The pull is capped at the angle to the
  // enemy, atan(1/10) = 5.71 degrees. At x = 6 the angle is about 31 degrees, which is outside the
  // cone.
  const Case cases[] = {
      {"towards it", {1, 0, 10}, false, true, 2, 2 * slow + 2 * pull},
      {"away from it", {1, 0, 10}, false, true, -2, -2 * slow + 2 * pull},
      {"the pull stops at the enemy", {1, 0, 10}, false, true, 20, 20 * slow + 5.71f},
      {"assist off", {1, 0, 10}, false, false, 2, 2},
      {"outside the cone", {6, 0, 10}, false, true, 2, 2},
      {"behind a wall", {1, 0, 10}, true, true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRuntime rt;
    Player p;
    p.player->aim_assist = c.assist;
    Ref<SceneObject> enemy = create_object("enemy");
    enemy->tag = kEnemyTag;
    enemy->transform.set_position(c.enemy);
    Ref<CapsuleCollider> body = enemy->add_component<CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 1.8f;
    // The centre is raised to the camera's height of 0.6, so the angle to the enemy is yaw alone.
    body->center = {0, 0.6f, 0};
    if (c.wall) {
      Ref<SceneObject> wall = create_object("wall");
      wall->transform.set_position({0, 0, 5});
      Ref<BoxCollider> box = wall->add_component<BoxCollider>();
      box->size = {10, 4, 0.5f};
      box->is_static = true;
    }
    rt.step();
    p.player->touch_look(c.look, 0);
    // Yaw reads 358 after a turn of -2, and remainder brings that back to -2 so that it can be
    // compared with a signed turn.
    const float turned = std::remainder(p.player->yaw(), 360.0f);
    EXPECT_NEAR(turned, c.yaw_after, 0.02f);
  }
}

}  // namespace
}  // namespace fps

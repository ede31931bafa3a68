// The enemies as the builder makes them: the pose animator beside their controller (a hit
// they survive flinches them without breaking off the shooting state) and a dead body
// that falls in real time where the enemy stood.

#include "app/scenes/level_builder.h"

#include <gtest/gtest.h>

#include "app/scenes/level_parser.h"
#include "combat/enemy_health.h"
#include "combat/enemy_pose.h"
#include "combat/scene_names.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "sim/testing.h"
#include "tests/combat/combat_fixture.h"

namespace fps::app {
namespace {

// One shooter facing the player 6 m away, in range: it shoots from the first frame.
struct Yard {
  Yard() {
    Result<EnemyKinds> read =
        parse_enemy_kinds("kind tower shooter range 15 health 40 shot-cycle 1 fire-at 0.5\n", "k.txt");
    EXPECT_TRUE(read.ok()) << read.error();
    Result<LevelData> level =
        parse_level("floor 0 -0.5 0 size 30 1 30\nstart 0 0 0\nenemy tower 0 0 6 yaw 180\nkills 1\n", "yard.txt",
                    LevelFamily::Kills, read.value());
    EXPECT_TRUE(level.ok()) << level.error();
    player = std::make_unique<testing::TestPlayer>(Vec3{0, 0.9f, 0});
    built = build_level("FpsLevel0", level.value(), read.value(), player->body, false);
    built.root->set_active(true);
    enemy = find_object(kEnemyObjectName);
    health = enemy->get_component<EnemyHealth>();
    anim = enemy->get_component<Animator>();
    Ref<SceneObject> child = enemy->find_child(kPoseObjectName);
    if (child) pose = child->get_component<Animator>();
  }
  std::unique_ptr<testing::TestPlayer> player;
  BuiltLevel built;
  Ref<SceneObject> enemy;
  Ref<EnemyHealth> health;
  Ref<Animator> anim;
  Ref<Animator> pose;
};

TEST(LevelBuilderEnemies, AHitItSurvivesFlinchesThePoseNotTheController) {
  TestRuntime rt;
  testing::KillCountManager manager(5);
  Yard yard;
  rt.step(3);
  ASSERT_TRUE(yard.pose);
  ASSERT_TRUE(yard.anim);
  // The scripts find the controller's animator, not the pose's.
  EXPECT_EQ(yard.health->anim.get(), yard.anim.get());
  EXPECT_EQ(yard.pose->current_state(), kStandPose);
  ASSERT_EQ(yard.anim->current_state(), kShootState);
  yard.health->DecreaseHealth();
  rt.step();
  EXPECT_EQ(yard.pose->current_state(), kFlinchPose);
  EXPECT_EQ(yard.anim->current_state(), kShootState);  // the shooting goes on
  rt.advance(0.15);
  // A second hit within the flinch starts it over.
  yard.health->DecreaseHealth();
  rt.step();
  EXPECT_EQ(yard.pose->current_state(), kFlinchPose);
  EXPECT_LT(yard.pose->state_time(), 0.05f);
  rt.advance(0.2);
  EXPECT_EQ(yard.pose->current_state(), kFlinchPose);
  rt.advance(0.1);  // the flinch's 0.25 s are over
  EXPECT_EQ(yard.pose->current_state(), kStandPose);
  EXPECT_EQ(yard.anim->current_state(), kShootState);
}

TEST(LevelBuilderEnemies, TheDeadBodyFallsInRealTimeWhereTheEnemyStood) {
  TestRuntime rt;
  testing::KillCountManager manager(5);
  Yard yard;
  rt.step(3);
  Ref<SceneObject> body = yard.health->deadEnemty1;
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->active_self());
  for (int hit = 0; hit < 4; ++hit) yard.health->DecreaseHealth();
  set_time_scale(0);  // as the last kill of a level does
  rt.step();
  EXPECT_FALSE(yard.enemy);
  ASSERT_TRUE(body->active_self());
  Ref<Animator> fall = body->get_component<Animator>();
  ASSERT_TRUE(fall);
  EXPECT_EQ(fall->current_state(), kFallPose);
  EXPECT_LT(fall->state_time(), 0.05f);  // it starts as the body shows, not when it was made
  rt.advance(0.3);
  EXPECT_NEAR(fall->state_time(), 0.3f, 0.04f);  // under a frozen game
  // The frozen game does not hold the fall: it plays out in real time, then lies.
  rt.advance(2);
  EXPECT_EQ(fall->current_state(), kFallPose);
  EXPECT_EQ(fall->state_time(), kFallSeconds);  // held: it lies still
}

}  // namespace
}  // namespace fps::app

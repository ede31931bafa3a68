// The enemy's pose: a flinch on each hit it survives, started over by the next, back to
// standing once it is over; the pose controller's states.

#include "combat/enemy_pose.h"

#include <gtest/gtest.h>

#include "combat/enemy_health.h"
#include "combat/scene_names.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

struct Posed {
  Posed() {
    Ref<SceneObject> enemy = testing::make_enemy("Enemy", {0, 0, 5});
    health = enemy->add_component<EnemyHealth>();
    Ref<SceneObject> child = create_object(kPoseObjectName, enemy);
    pose = child->add_component<Animator>();
    pose->controller = pose_controller(kStandPose);
    Ref<EnemyPose> flinch = enemy->add_component<EnemyPose>();
    flinch->pose = pose;  // its health: the EnemyHealth beside it
  }
  Ref<EnemyHealth> health;
  Ref<Animator> pose;
};

TEST(EnemyPose, EachHitItSurvivesFlinchesItAnew) {
  TestRuntime rt;
  testing::KillCountManager level(5);
  Posed enemy;
  rt.step(2);
  EXPECT_EQ(enemy.pose->current_state(), kStandPose);
  rt.advance(1);
  EXPECT_EQ(enemy.pose->current_state(), kStandPose);  // no hit, no flinch
  enemy.health->DecreaseHealth();
  rt.step();
  EXPECT_EQ(enemy.pose->current_state(), kFlinchPose);
  rt.advance(0.2);
  enemy.health->DecreaseHealth();
  rt.step();
  EXPECT_EQ(enemy.pose->current_state(), kFlinchPose);
  EXPECT_LT(enemy.pose->state_time(), 0.05f);  // started over
  rt.advance(kFlinchSeconds + 0.05);
  EXPECT_EQ(enemy.pose->current_state(), kStandPose);
}

TEST(EnemyPose, TheControllerHoldsTheFlinchAndTheFallAtTheirEnds) {
  std::shared_ptr<const AnimatorController> controller = pose_controller(kFallPose);
  EXPECT_EQ(controller->default_state, kFallPose);
  const AnimatorState* stand = controller->find_state(kStandPose);
  const AnimatorState* flinch = controller->find_state(kFlinchPose);
  const AnimatorState* fall = controller->find_state(kFallPose);
  ASSERT_TRUE(stand && flinch && fall);
  EXPECT_TRUE(stand->loop);
  EXPECT_FALSE(flinch->loop);
  EXPECT_FALSE(fall->loop);
  EXPECT_EQ(flinch->length, kFlinchSeconds);
  EXPECT_EQ(fall->length, kFallSeconds);
  EXPECT_TRUE(controller->transitions.empty());  // EnemyPose plays them itself
}

}  // namespace
}  // namespace fps

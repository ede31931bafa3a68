// The enemy turning towards the player by yaw alone.

#include "combat/look_at_script.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

TEST(LookAtScript, TurnsByYawAloneKeepingSizeAndChildren) {
  TestRuntime rt;
  testing::KillCountManager level(1);
  Ref<SceneObject> player = create_object("player");
  Ref<SceneObject> enemy = create_object("enemy");
  enemy->transform.set_position({1, 0, 1});
  enemy->transform.local_scale = {2, 2, 2};
  Ref<SceneObject> muzzle = create_object("muzzle", enemy);
  muzzle->transform.local_position = {0, 0, 1};
  enemy->add_component<LookAtScript>()->Player = player;

  struct Case {
    Vec3 player;
    float yaw;  // degrees the enemy must face
  };
  // The player above or below the enemy must not tip it over.
  const Case cases[] = {{{1, 0, 11}, 0}, {{11, 8, 1}, 90}, {{1, -5, -9}, 180}, {{-9, 30, 11}, 315}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    player->transform.set_position(c.player);
    rt.step();
    Quat q = enemy->transform.rotation();
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.z, 0, 1e-6);
    EXPECT_NEAR(q.y * q.y + q.w * q.w, 1, 1e-5);  // a unit quaternion: no scaling
    EXPECT_NEAR(std::fmod(enemy->transform.euler_angles().y + 360, 360), c.yaw, 1e-3);
    // The muzzle keeps its distance (twice its local offset) and its height.
    Vec3 offset = muzzle->transform.position() - enemy->transform.position();
    EXPECT_NEAR(offset.length(), 2, 1e-4);
    EXPECT_NEAR(offset.y, 0, 1e-4);
  }
  // After the level ends it keeps turning.
  level.manager->OverGame = true;
  player->transform.set_position({-9, 0, 1});
  rt.step();
  EXPECT_NEAR(enemy->transform.euler_angles().y, 270, 1e-3);
}

TEST(LookAtScript, PlayerStraightAboveKeepsTheLastFacing) {
  TestRuntime rt;
  Ref<SceneObject> player = create_object("player");
  Ref<SceneObject> enemy = create_object("enemy");
  enemy->transform.set_rotation(Quat::euler(0, 90, 0));
  enemy->add_component<LookAtScript>()->Player = player;
  player->transform.set_position({0, 10, 0});
  rt.step();
  EXPECT_NEAR(enemy->transform.euler_angles().y, 90, 1e-3);
  EXPECT_NEAR(enemy->transform.euler_angles().x, 0, 1e-3);
}

}  // namespace
}  // namespace fps

// The enemies' aim by level: fire held back for the reaction time once shooting starts, then
// the share of shots the accuracy gives aimed at the player and the rest gone wide.

#include "combat/enemy_aim.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::TestPlayer;

// An enemy 10 units before the player with its weapon, its animator and its aim.
struct Marksman {
  Marksman(const TestPlayer& player, float reaction, float accuracy) {
    body = testing::make_enemy("marksman", {0, 0, -10});
    muzzle = create_object("muzzle", body);
    muzzle->transform.local_position = {0, 0, 1};
    flash = create_object("flash", body);
    flash->set_active(false);
    weapon = body->add_component<FireHandler>();
    weapon->DamageAmount = 5;
    weapon->RayOrigin = muzzle;
    weapon->MuzzleFlesh = flash;
    weapon->Player = player.body;
    anim = testing::add_enemy_animator(body);
    aim = body->add_component<EnemyAim>();
    aim->anim = anim;
    aim->weapon = weapon;
    aim->reaction = reaction;
    aim->accuracy = accuracy;
  }
  Ref<SceneObject> body, muzzle, flash;
  Ref<FireHandler> weapon;
  Ref<Animator> anim;
  Ref<EnemyAim> aim;
};

TEST(EnemyAim, HoldsItsFireForTheReactionTimeEachTimeItStartsShooting) {
  TestRuntime rt;
  TestPlayer player;
  Marksman enemy(player, 0.8f, 1);
  rt.step();
  enemy.anim->play(kShootState);
  rt.step();
  enemy.aim->pull_trigger();  // just started: still taking aim
  EXPECT_FALSE(enemy.flash->active_self());
  EXPECT_EQ(player.player->hits_taken, 0);
  rt.advance(0.9);
  enemy.aim->pull_trigger();
  EXPECT_EQ(player.player->hits_taken, 1);
  // Running again and stopping to shoot starts the wait over.
  enemy.anim->play(kRunState);
  rt.step();
  enemy.anim->play(kShootState);
  rt.step();
  enemy.aim->pull_trigger();
  EXPECT_EQ(player.player->hits_taken, 1);
  EXPECT_EQ(enemy.aim->shots(), 1);
}

TEST(EnemyAim, TheAccuracyIsTheShareOfShotsAimedAtThePlayer) {
  struct Case {
    float accuracy;
    int hits_in_ten;
  };
  const Case cases[] = {{1, 10}, {0.5f, 5}, {0.3f, 3}, {0.85f, 8}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accuracy);
    TestRuntime rt;
    TestPlayer player;
    Marksman enemy(player, 0, c.accuracy);
    rt.step();
    enemy.anim->play(kShootState);
    rt.step();
    int flashes = 0;
    for (int shot = 0; shot < 10; ++shot) {
      enemy.aim->pull_trigger();
      flashes += enemy.flash->active_self() ? 1 : 0;
      rt.advance(0.5);  // the flash goes out between shots
    }
    EXPECT_EQ(flashes, 10);  // a wide shot is still a shot: flash and sound
    EXPECT_EQ(player.player->hits_taken, c.hits_in_ten);
    EXPECT_TRUE(near(enemy.weapon->aim_offset, Vec3{}));  // aimed again after each shot
  }
}

}  // namespace
}  // namespace fps

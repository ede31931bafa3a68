// The stationary shooter and the sitting-and-standing one.

#include "combat/idle_shooter_ai.h"

#include <gtest/gtest.h>

#include "combat/sit_stand_shooter_ai.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

// A player and an enemy with a range of 6, both left at their default positions. The tests declare
// it after the runtime and, where there is one, the level manager, then place the player before
// the first step, so the first update already sees the intended distance.
struct Shooter {
  Shooter() {
    player = create_object("player");
    body = create_object("shooter");
    anim = testing::add_enemy_animator(body);
    ai = body->add_component<IdleShooterAI>();
    ai->ERange = 6;
    ai->Player = player;
  }
  Ref<SceneObject> player, body;
  Ref<Animator> anim;
  Ref<IdleShooterAI> ai;
};

TEST(IdleShooterAI, InRangeSetsTheShootFlagAndLeavingClearsOnlyInRange) {
  TestRuntime rt;
  testing::KillCountManager level(1);
  Shooter shooter;
  shooter.player->transform.set_position({0, 0, 10});
  rt.step();
  EXPECT_FALSE(shooter.anim->get_bool(kInShootRange));
  EXPECT_FALSE(shooter.anim->get_bool(kInRange));  // cleared: out of range

  // Raised by hand so that the next step at distance 5 has a flag to leave alone, and the later
  // one at distance 6 has a flag to clear.
  shooter.anim->set_bool(kInRange, true);
  shooter.player->transform.set_position({0, 0, 5});
  rt.step();
  EXPECT_TRUE(shooter.anim->get_bool(kInShootRange));
  EXPECT_TRUE(shooter.anim->get_bool(kInRange));  // in range it is left alone

  // The comparison is strict: 5 is within a range of 6, while 6 itself is not.
  shooter.player->transform.set_position({0, 0, 6});  // exactly at range counts as out
  rt.step();
  EXPECT_TRUE(shooter.anim->get_bool(kInShootRange));  // never set back to false
  EXPECT_FALSE(shooter.anim->get_bool(kInRange));
}

TEST(IdleShooterAI, StopsUpdatingOnceTheLevelIsOverOrWithoutAManager) {
  for (bool with_manager : {true, false}) {
    SCOPED_TRACE(with_manager ? "level over" : "no manager");
    TestRuntime rt;
    // Declared after the runtime and before the shooter, so it is destroyed after the shooter but
    // while the runtime still exists.
    std::unique_ptr<testing::KillCountManager> level;
    if (with_manager) level = std::make_unique<testing::KillCountManager>(1);
    Shooter shooter;
    shooter.player->transform.set_position({0, 0, 2});
    rt.step();
    if (level) level->manager->OverGame = true;
    // At distance 2 a working AI would raise this flag again within the next three steps, so
    // finding it still false shows that the updates have stopped.
    shooter.anim->set_bool(kInShootRange, false);
    rt.step(3);
    EXPECT_FALSE(shooter.anim->get_bool(kInShootRange));
  }
}

TEST(SitStandShooterAI, FetchesTheAnimatorOfItsObject) {
  TestRuntime rt;
  Ref<SceneObject> body = create_object("sitter");
  Ref<SceneObject> model = create_object("model", body);
  // The animator sits on the child, and the enemy's root has none, so a lookup limited to the root
  // would not find it.
  Ref<Animator> anim = testing::add_enemy_animator(model);
  Ref<SitStandShooterAI> ai = body->add_component<SitStandShooterAI>();
  rt.step();
  EXPECT_EQ(ai->anim, anim);  // found on the model under the enemy's root
}

}  // namespace
}  // namespace fps

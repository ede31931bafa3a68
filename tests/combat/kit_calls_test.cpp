// The kit's two calls into the game: the player's shots killing an enemy through its
// health up to the level's completion, and the death fade failing the level once.

#include "combat/kit_calls.h"

#include <gtest/gtest.h>

#include "combat/enemy_health.h"
#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::KillCountManager;
using testing::shown;
using testing::TestPlayer;

// The manager is told to expect 2 kills, which matches the two enemies created below; with a
// higher number the last kill would not complete the level.
TEST(KitCalls, FourShotsKillTheEnemyAndTheLastKillCompletesTheLevel) {
  TestRuntime rt;
  connect_kit_calls();
  KillCountManager level(2);
  TestPlayer player;
  std::vector<Ref<EnemyHealth>> enemies;
  // The enemies stand 6 units apart at the same depth, so the player must aim anew for each one.
  for (float x : {-3.0f, 3.0f}) {
    enemies.push_back(testing::make_enemy("enemy", {x, 0, 10})->add_component<EnemyHealth>());
  }
  rt.step();
  for (std::size_t k = 0; k < enemies.size(); ++k) {
    Ref<EnemyHealth> enemy = enemies[k];
    // The position is read before the first shot, because the reference no longer leads to an
    // enemy after the fourth.
    player.player->aim_at(enemy->object().transform.position());
    for (int shot = 0; shot < 4; ++shot) {
      ASSERT_TRUE(player.weapon->fire());
      rt.step();
    }
    // The reference tests false once the enemy is gone, although the vector and this copy still
    // hold it.
    EXPECT_FALSE(enemy);
    // The count goes to 1 after the first enemy and 2 after the second, so each enemy is counted
    // once, however many shots it took.
    EXPECT_EQ(level.manager->KilledEnemies, static_cast<int>(k) + 1);
  }
  EXPECT_EQ(player.weapon->shots_fired, 8);
  EXPECT_EQ(player.weapon->hits, 8);
  rt.advance(0.5);
  EXPECT_TRUE(shown(level.complete));
  EXPECT_FALSE(shown(level.play));
}

// Five shots are one more than kills an enemy with health, so surviving them shows that the
// missing component makes the difference.
TEST(KitCalls, AnEnemyColliderWithoutHealthOnlyTakesTheHitEffect) {
  TestRuntime rt;
  connect_kit_calls();
  KillCountManager level(1);
  TestPlayer player;
  Ref<SceneObject> dummy = testing::make_enemy("dummy", {0, 0, 10});
  rt.step();
  player.player->aim_at(dummy->transform.position());
  for (int shot = 0; shot < 5; ++shot) {
    ASSERT_TRUE(player.weapon->fire());
    rt.step();
  }
  EXPECT_TRUE(dummy);
  EXPECT_EQ(level.manager->KilledEnemies, 0);
}

TEST(KitCalls, TheDeathFadeFailsTheLevelOnceAndHidesWhenTimeRunsAgain) {
  TestRuntime rt;
  connect_kit_calls();
  KillCountManager level(1);
  TestPlayer player;
  Ref<SceneObject> fade_object = testing::make_panel("fade", false);
  // The fade image is handed over before the damage, since the death turns it on at once.
  player.player->fade = fade_object->add_component<Image>();
  rt.step();
  player.player->apply_damage(150, {}, false);
  EXPECT_TRUE(fade_object->active_self());
  // The level fails only after the fade has run: at 1.1 it is still going on, and seven steps
  // later the failed panel is up.
  rt.advance(1.1);
  EXPECT_FALSE(shown(level.failed));
  rt.step(7);
  EXPECT_TRUE(shown(level.failed));
  EXPECT_TRUE(level.manager->OverGame);
  EXPECT_FALSE(shown(level.canvas));
  EXPECT_EQ(rt.log().count("time scale: 0"), 1);
  rt.advance(5);  // frozen: the fade stays black
  EXPECT_TRUE(fade_object->active_self());
  player.player->apply_damage(10, {}, false);  // a dead player takes no more
  player.player->restart();
  // The failure froze time, so the fade could not finish and hide without this.
  set_time_scale(1);
  rt.advance(1.1);
  EXPECT_FALSE(fade_object->active_self());
  EXPECT_EQ(rt.log().count("time scale: 0"), 1);  // failed once
}

// No damage is dealt and no fade image is set, so the restart call alone must lead to the failed
// level.
TEST(KitCalls, TheKitsRestartEndsInTheFailedLevelToo) {
  TestRuntime rt;
  connect_kit_calls();
  KillCountManager level(1);
  TestPlayer player;
  rt.step();
  player.player->restart();
  rt.advance(1.3);
  EXPECT_TRUE(shown(level.failed));
}

}  // namespace
}  // namespace fps

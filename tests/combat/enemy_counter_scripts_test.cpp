// The enemy container: an empty container completes its level.

#include "combat/enemy_counter_scripts.h"

#include <gtest/gtest.h>

#include "combat/enemy_health.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::shown;

TEST(EnemyCounterScripts, AContainerThatStartsEmptyCompletesInItsFirstFrame) {
  TestRuntime rt;
  testing::MissionManager level;
  Ref<EnemyCounterScripts> counter = create_object("enemies")->add_component<EnemyCounterScripts>();
  // Before the first frame the count is 1, not 0, so an uncounted container does not look like an
  // empty one.
  EXPECT_EQ(counter->AliveEnemies, 1);
  rt.step();
  EXPECT_EQ(counter->AliveEnemies, 0);
  EXPECT_TRUE(counter->iscomp);
  EXPECT_TRUE(shown(level.complete));
  EXPECT_EQ(settings().get_int("Total_Cash", 0), 500);
  rt.step(5);  // every frame again; the reward is paid once
  EXPECT_EQ(settings().get_int("Total_Cash", 0), 500);
}

TEST(EnemyCounterScripts, TheLastKillEmptiesItAndCompletesTheLevel) {
  TestRuntime rt;
  testing::MissionManager level;
  // Two kills stay below the 10 this manager needs, so completion can only come from the emptied
  // container, and it shows on the other manager's panel.
  testing::KillCountManager counting(10);
  Ref<SceneObject> container = create_object("enemies");
  Ref<EnemyCounterScripts> counter = container->add_component<EnemyCounterScripts>();
  std::vector<Ref<EnemyHealth>> enemies;
  for (int k = 0; k < 2; ++k) {
    Ref<SceneObject> enemy = testing::make_enemy("enemy" + std::to_string(k), {float(k), 0, 0});
    // An enemy is counted by being a child of the container.
    enemy->set_parent(container);
    enemies.push_back(enemy->add_component<EnemyHealth>());
  }
  rt.step();
  EXPECT_EQ(counter->AliveEnemies, 2);
  for (int hit = 0; hit < 4; ++hit) enemies[0]->DecreaseHealth();
  // Two frames are needed: the dead enemy is removed at the end of the first, and the second
  // counts the one child that is left.
  rt.step(2);
  EXPECT_EQ(counter->AliveEnemies, 1);
  EXPECT_FALSE(counter->iscomp);
  for (int hit = 0; hit < 4; ++hit) enemies[1]->DecreaseHealth();
  rt.step();  // the enemy goes at the end of this frame
  EXPECT_FALSE(shown(level.complete));
  rt.step();
  EXPECT_TRUE(counter->iscomp);
  EXPECT_TRUE(shown(level.complete));
}

TEST(EnemyCounterScripts, NextAfterAWinLoadsALevelWhoseTimeRuns) {
  // Build index 1 is the level: an empty container, as in a won level; "Next" reloads it.
  TestRuntime rt;
  rt->add_scene("menu", [] { create_object("menu"); });
  Ref<GameManager> manager;
  rt->add_scene("gameplay", [&manager] {
    manager = testing::MissionManager().manager;
    create_object("enemies")->add_component<EnemyCounterScripts>();
  });
  load_scene(1);
  rt.step(2);
  ASSERT_TRUE(manager->completed());
  EXPECT_EQ(time_scale(), 0.0f);
  // "Next" is tapped: the container still calls levelcomplete() in that frame.
  manager->menugame("Next");
  rt.step();
  EXPECT_EQ(time_scale(), 1.0f);
  const double before = game_time();
  rt.step();  // the new run's first frame: its container completes it, from running time
  EXPECT_GT(game_time(), before);
}

}  // namespace
}  // namespace fps

// The activation zone: the player walking in wakes the dormant enemy once.

#include "combat/active_enemy.h"

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::TestPlayer;

struct Zone {
  explicit Zone(bool with_enemy) {
    zone = testing::make_zone("zone", {0, 0, 5}, {4, 4, 2});
    trigger = zone->add_component<ActiveEnemy>();
    if (with_enemy) {
      enemy = create_object("dormant");
      enemy->set_active(false);
      trigger->Enemy = enemy;
    }
  }
  Ref<SceneObject> zone, enemy;
  Ref<ActiveEnemy> trigger;
};

TEST(ActiveEnemy, ThePlayerWalkingInWakesTheEnemyAndTheZoneGoes) {
  TestRuntime rt;
  Zone zone(true);
  TestPlayer player;
  rt.step();
  ASSERT_TRUE(player.player->move(1, 0, 2));  // 4 units per second: in the zone within a second
  ASSERT_TRUE(rt.run_until([&] { return !zone.zone; }, 3));
  EXPECT_TRUE(zone.enemy->active_self());
}

TEST(ActiveEnemy, WithoutAnEnemyTheZoneStays) {
  TestRuntime rt;
  Zone zone(false);
  TestPlayer player({0, 0, 5});  // already inside
  rt.step(10);
  EXPECT_TRUE(zone.zone);
}

TEST(ActiveEnemy, OtherObjectsDoNotWakeIt) {
  TestRuntime rt;
  Zone zone(true);
  TestPlayer walker({0, 0, 5});
  walker.body->tag = "Untagged";
  rt.step(10);
  EXPECT_TRUE(zone.zone);
  EXPECT_FALSE(zone.enemy->active_self());
}

}  // namespace
}  // namespace fps

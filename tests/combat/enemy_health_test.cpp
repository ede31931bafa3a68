// Enemy health: the steps to a kill, the kill count reaching completion, the dead body,
// the idle state after the level, and a kill counted once.

#include "combat/enemy_health.h"

#include <gtest/gtest.h>

#include "combat/dead_body.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::KillCountManager;
using testing::shown;

Template dead_body_template() {
  return Template{"dead", [](SceneObject& root) { root.add_component<DeadBody>(); }};
}

// Builds an enemy ready to be hit. The health and the dead body template are set before any frame
// runs, because the component creates its hidden body from the template when it starts.
Ref<EnemyHealth> make_target(const std::string& name, Vec3 position, int health = 40) {
  Ref<SceneObject> enemy = testing::make_enemy(name, position);
  Ref<EnemyHealth> target = enemy->add_component<EnemyHealth>();
  target->Health = health;
  target->deadEnemty = dead_body_template();
  return target;
}

TEST(EnemyHealth, HealthSteps) {
  struct Case {
    int start;
    std::vector<int> after;  // health after each hit; the last one kills
  };
  // Each hit takes 10 and the enemy dies at 0 or below. The result is not clamped: 35 goes 25, 15,
  // 5 and ends at -5.
  const Case cases[] = {{40, {30, 20, 10, 0}}, {35, {25, 15, 5, -5}}, {10, {0}}, {1, {-9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TestRuntime rt;
    // One kill stays well below this total, so completion does not interfere with the steps.
    KillCountManager level(5);
    Ref<EnemyHealth> target = make_target("enemy", {}, c.start);
    rt.step();
    for (std::size_t hit = 0; hit < c.after.size(); ++hit) {
      ASSERT_TRUE(target);
      target->DecreaseHealth();
      EXPECT_EQ(target->Health, c.after[hit]);
      bool last = hit + 1 == c.after.size();
      // The killing hit marks the object for destruction and counts the kill within the same call,
      // but the object stays reachable until the frame ends. That is why both are checked before
      // the step.
      EXPECT_EQ(target->object().destroy_pending(), last);
      EXPECT_EQ(level.manager->KilledEnemies, last ? 1 : 0);
      rt.step();
    }
    EXPECT_FALSE(target);  // gone at the end of the killing frame
  }
}

TEST(EnemyHealth, TheDeadBodyWaitsHiddenAndShowsWhereTheEnemyFell) {
  TestRuntime rt;
  KillCountManager level(5);
  Ref<EnemyHealth> target = make_target("enemy", {3, 0, 4});
  rt.step();
  Ref<SceneObject> body = target->deadEnemty1;
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->active_self());
  // The hidden body was created at the start position, so it has to be moved to the enemy's last
  // position when it is shown.
  target->object().transform.set_position({6, 0, 8});  // it moved before it died
  for (int hit = 0; hit < 4; ++hit) target->DecreaseHealth();
  EXPECT_TRUE(body->active_self());
  EXPECT_TRUE(near(body->transform.position(), {6, 0, 8}));
  rt.step();
  EXPECT_TRUE(body);  // the body outlives the enemy
}

TEST(EnemyHealth, TheKillThatReachesTheTotalCompletesTheLevelHalfASecondLater) {
  TestRuntime rt;
  KillCountManager level(3);
  std::vector<Ref<EnemyHealth>> enemies;
  // Three enemies reach the total; the fourth is kept for the kill past it.
  for (int k = 0; k < 4; ++k) enemies.push_back(make_target("enemy" + std::to_string(k), {float(k), 0, 5}));
  rt.step();
  auto kill = [](const Ref<EnemyHealth>& enemy) {
    for (int hit = 0; hit < 4; ++hit) enemy->DecreaseHealth();
  };
  kill(enemies[0]);
  kill(enemies[1]);
  // A full second is longer than the completion delay, so a completion scheduled too early by the
  // second kill would have shown by now.
  rt.advance(1);
  EXPECT_FALSE(level.manager->is_invoking());
  kill(enemies[2]);
  EXPECT_EQ(level.manager->KilledEnemies, 3);
  EXPECT_TRUE(level.manager->is_invoking());
  // The delay is 0.5 s, which is 30 frames of 1/60 s: the panel must still be hidden after 29 and
  // visible after one more.
  rt.step(29);  // 29/60 s: not yet
  EXPECT_FALSE(shown(level.complete));
  rt.step();
  EXPECT_TRUE(shown(level.complete));
  EXPECT_TRUE(level.manager->OverGame);
  EXPECT_EQ(time_scale(), 0);
  EXPECT_EQ(settings().get_int("LevelNo", 0), 1);

  // A kill past the total schedules completion again.
  set_time_scale(1);
  rt.step();
  kill(enemies[3]);
  EXPECT_EQ(level.manager->KilledEnemies, 4);
  EXPECT_TRUE(level.manager->is_invoking());
}

TEST(EnemyHealth, ASecondImpactInTheKillingFrameCountsNoSecondKill) {
  TestRuntime rt;
  KillCountManager level(2);
  Ref<EnemyHealth> first = make_target("first", {});
  // This enemy is not hit. It stands for the kill still missing from the total of 2, which a
  // double count of the first enemy would wrongly fill.
  make_target("second", {2, 0, 0});
  rt.step();
  first->Health = 10;
  first->DecreaseHealth();  // the kill
  first->DecreaseHealth();  // a second pellet of the same frame
  first->DecreaseHealth();
  EXPECT_EQ(level.manager->KilledEnemies, 1);
  EXPECT_FALSE(level.manager->is_invoking());  // the level is not won by one enemy
  // Hits after the kill are ignored altogether: the health stays at 0 instead of falling to -20.
  EXPECT_EQ(first->Health, 0);
}

TEST(EnemyHealth, IdlesInCombatStanceOnceTheLevelIsOver) {
  TestRuntime rt;
  KillCountManager level(5);
  Ref<EnemyHealth> target = make_target("enemy", {});
  Ref<Animator> anim = testing::add_enemy_animator(target->object().ref());
  rt.step(2);
  EXPECT_EQ(anim->current_state(), "Idle");
  // The end of the level is set directly on the manager; the enemy picks it up in its next frame,
  // without a kill.
  level.manager->OverGame = true;
  rt.step();
  EXPECT_EQ(anim->current_state(), kCombatIdleState);
}

TEST(EnemyHealth, AKillWithoutALevelManagerStillTakesTheEnemy) {
  TestRuntime rt;
  Ref<EnemyHealth> target = make_target("loner", {});
  rt.step();
  // With no manager in the scene the kill is only logged under the enemy's name, and the enemy is
  // still removed.
  for (int hit = 0; hit < 4; ++hit) target->DecreaseHealth();
  rt.step();
  EXPECT_FALSE(target);
  EXPECT_TRUE(rt.log().contains("EnemyHealth: no level manager counts the kill of loner"));
}

TEST(EnemyHealth, ASavedLevelWithoutAnEntryCountsAgainstTheLastTotal) {
  TestRuntime rt;
  // The saved level has to be in the settings before the manager starts and chooses its total.
  settings().set_int("CurLevelNo", 12);  // the arrays hold two levels
  KillCountManager level(1);
  // The two totals differ so that the choice is visible: with the first entry, 1, the kill of a
  // would already schedule completion, while the last entry, 2, also needs b.
  level.manager->TotalEnemies = {1, 2};
  Ref<EnemyHealth> a = make_target("a", {});
  Ref<EnemyHealth> b = make_target("b", {2, 0, 0});
  rt.step();
  EXPECT_EQ(level.manager->Total, 2);
  for (int hit = 0; hit < 4; ++hit) a->DecreaseHealth();
  EXPECT_FALSE(level.manager->is_invoking());
  for (int hit = 0; hit < 4; ++hit) b->DecreaseHealth();
  EXPECT_TRUE(level.manager->is_invoking());
}

}  // namespace
}  // namespace fps

// The pursuer: the distance cases, the level's end, and a chase on a real navigation mesh.

#include "combat/enemy_follow_script.h"

#include <gtest/gtest.h>

#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::KillCountManager;

struct Pursuer {
  explicit Pursuer(float range, Vec3 position = {}) {
    body = create_object("enemy");
    body->transform.set_position(position);
    anim = testing::add_enemy_animator(body);
    nav = body->add_component<NavAgent>();
    script = body->add_component<EnemyFollowScript>();
    script->range = range;
  }
  Ref<SceneObject> body;
  Ref<Animator> anim;
  Ref<NavAgent> nav;
  Ref<EnemyFollowScript> script;
};

void build_floor() { ASSERT_TRUE(build_navmesh({{{0, -0.5f, 0}, {40, 1, 40}, {}}}).ok()); }

TEST(EnemyFollowScript, DistanceCases) {
  struct Case {
    const char* name;
    float range;
    float player_z;     // the player stands this far ahead of the enemy
    bool agent_before;  // the agent's state before the frame
    bool agent_after;
    const char* state;  // what plays after the frame
    bool shoot_flag;    // "InShootRange" after the frame (it starts true when it should stay)
    bool reached;       // "Reached" was logged
  };
  const Case cases[] = {
      {"far: starts the run", 5, 10, false, true, kRunState, false, false},
      {"far while running: no new state", 5, 10, true, true, "Idle", false, false},
      {"near: stops and shoots", 5, 3, true, false, kShootState, true, true},
      {"near while shooting: no new state", 5, 3, false, false, "Idle", true, true},
      {"exactly at range: nothing changes", 5, 5, false, false, "Idle", true, false},
      {"range 0 never shoots", 0, 0.5f, false, true, kRunState, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRuntime rt;
    build_floor();
    KillCountManager level(1);
    Ref<SceneObject> player = create_object("player");
    player->transform.set_position({0, 0, c.player_z});
    Pursuer enemy(c.range);
    enemy.script->Player = player;
    enemy.nav->set_enabled(c.agent_before);
    // The flag starts at what it must not be, except in the case that must leave it alone.
    bool frozen = c.range == c.player_z;
    enemy.anim->set_bool(kInShootRange, frozen ? c.shoot_flag : !c.shoot_flag);
    rt.step();
    EXPECT_FLOAT_EQ(enemy.script->Distance, c.player_z);
    EXPECT_EQ(enemy.nav->enabled(), c.agent_after);
    EXPECT_EQ(enemy.anim->current_state(), c.state);
    EXPECT_EQ(enemy.anim->get_bool(kInShootRange), c.shoot_flag);
    EXPECT_EQ(rt.log().contains("Reached"), c.reached);
  }
}

TEST(EnemyFollowScript, ChasesAlongTheMeshAndStopsToShootInRange) {
  TestRuntime rt;
  build_floor();
  KillCountManager level(1);
  Ref<SceneObject> player = create_object("player");
  player->transform.set_position({0, 0, 10});
  Pursuer enemy(4, {0, 0, -10});
  enemy.nav->set_enabled(false);
  enemy.script->Player = player;
  rt.step();
  EXPECT_EQ(enemy.anim->current_state(), kRunState);
  EXPECT_EQ(enemy.nav->destination().z, 10);
  ASSERT_TRUE(rt.run_until([&] { return !enemy.nav->enabled(); }, 20));
  EXPECT_LT(enemy.script->Distance, 4.0f);
  EXPECT_GT(enemy.script->Distance, 3.0f);  // it stopped as soon as it came in range
  EXPECT_EQ(enemy.anim->current_state(), kShootState);
  EXPECT_TRUE(enemy.anim->get_bool(kInShootRange));

  // The player backs away: the chase starts again, towards where the player stands now.
  player->transform.set_position({0, 0, -2 - 10});
  rt.step();
  EXPECT_TRUE(enemy.nav->enabled());
  EXPECT_EQ(enemy.anim->current_state(), kRunState);
  EXPECT_FALSE(enemy.anim->get_bool(kInShootRange));
  EXPECT_EQ(enemy.nav->destination().z, -12);
}

TEST(EnemyFollowScript, IdlesForGoodOnceTheLevelIsOver) {
  TestRuntime rt;
  build_floor();
  KillCountManager level(1);
  Ref<SceneObject> player = create_object("player");
  player->transform.set_position({0, 0, 10});
  Pursuer enemy(5);
  enemy.script->Player = player;
  rt.step(3);
  ASSERT_TRUE(enemy.nav->enabled());
  level.manager->OverGame = true;
  const Vec3 stood = enemy.body->transform.position();
  rt.step(30);
  EXPECT_FALSE(enemy.nav->enabled());
  EXPECT_EQ(enemy.anim->current_state(), kOverIdleState);
  EXPECT_TRUE(near(enemy.body->transform.position(), stood, 0.1f));
  player->transform.set_position({0, 0, 1});  // in range: still idle, no shooting
  rt.step();
  EXPECT_EQ(enemy.anim->current_state(), kOverIdleState);
  EXPECT_FALSE(rt.log().contains("Reached"));
}

TEST(EnemyFollowScript, DoesNothingWithoutALevelManager) {
  TestRuntime rt;
  build_floor();
  Ref<SceneObject> player = create_object("player");
  player->transform.set_position({0, 0, 10});
  Pursuer enemy(5);
  enemy.nav->set_enabled(false);
  enemy.script->Player = player;
  rt.step(3);
  EXPECT_FALSE(enemy.nav->enabled());
  EXPECT_EQ(enemy.anim->current_state(), "Idle");
}

}  // namespace
}  // namespace fps

// The HUD: the health bar's fill and colour, the kill count against the level's total, the
// hit marker's and the damage arrow's times, the arrow's side, the low-health tint.

#include "app/scenes/combat_hud.h"

#include <gtest/gtest.h>

#include "app/scenes/level_goals.h"
#include "app/scenes/ui_builder.h"
#include "platform/physics.h"
#include "sim/testing.h"

namespace fps::app {
namespace {

// A null reference counts as not shown. The state asked for is the one in the hierarchy, so a
// hidden parent hides the object too.
bool shown(const Ref<SceneObject>& object) { return object && object->active_in_hierarchy(); }

// The runtime is declared ahead of the references: C++ builds members in order and destroys them
// in reverse, so it exists before the first object is created and outlives the references.
struct HudWorld {
  HudWorld() {
    body = create_object("Player");
    player = body->add_component<FpsPlayer>();
    weapon = body->add_component<FpsWeapon>();
    kills = create_object("MyGameManager")->add_component<MyGameManager>();
    kills->TotalEnemies = {3};
    hud = build_combat_hud(make_canvas("HudCanvas"));
    hud->player = player;
    hud->weapon = weapon;
    hud->kills = kills;
    hud->kill_count_mode = true;
    shooter = create_object("Shooter");
    // Fills the HUD before a test looks at it: the kill count test reads "0 / 3" without stepping
    // first.
    rt.step(2);
  }
  TestRuntime rt;
  Ref<SceneObject> body, shooter;
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
  Ref<MyGameManager> kills;
  Ref<CombatHud> hud;
};

TEST(CombatHud, HealthBarFollowsHealthAndTintsBelowAQuarter) {
  struct Case {
    float damage;
    float fill;
    bool tint;
  };
  // Damage comes off 100 health, so 44 leaves a fill of 0.56. The tint's limit is strict: 0.25
  // stays clear and 0.24 is tinted. Damage of 150 stops at an empty bar, not a negative one.
  const Case cases[] = {{0, 1, false}, {44, 0.56f, false}, {75, 0.25f, false}, {76, 0.24f, true}, {150, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    HudWorld world;
    if (c.damage > 0) world.player->apply_damage(c.damage, world.shooter, false);
    world.rt.step();
    EXPECT_NEAR(world.hud->health_bar->fill_amount(), c.fill, 1e-5);
    EXPECT_EQ(shown(world.hud->low_health_tint), c.tint);
  }
}

TEST(CombatHud, KillCountAgainstTheKillsThatWin) {
  HudWorld world;
  EXPECT_EQ(world.hud->kill_count->text, "0 / 3");
  world.kills->KilledEnemies = 2;
  world.rt.step();
  EXPECT_EQ(world.hud->kill_count->text, "2 / 3");
}

TEST(CombatHud, TheDamageArrowPointsToTheShooterForHalfASecond) {
  struct Case {
    Vec3 shooter;
    float x_sign;  // where on screen: right of centre (+1), left (-1), straight (0)
    float y_sign;  // above (ahead) or below (behind)
  };
  const Case cases[] = {{{10, 0, 0}, 1, 0}, {{-10, 0, 0}, -1, 0}, {{0, 0, 10}, 0, 1}, {{0, 0, -10}, 0, -1}};
  for (const Case& c : cases) {
    // Gives each case its own label in a failure: 10, -10, 1000 and -1000.
    SCOPED_TRACE(c.shooter.x + 100 * c.shooter.z);
    HudWorld world;
    world.shooter->transform.set_position(c.shooter);
    world.rt.step();
    EXPECT_FALSE(shown(world.hud->damage_arrow));
    world.player->apply_damage(5, world.shooter, false);
    world.rt.step();
    ASSERT_TRUE(shown(world.hud->damage_arrow));
    // The offset is local to the arrow's parent. World +x maps to screen right and world +z, ahead
    // of the player, to screen up, so a shooter at (0, 0, -10) puts the arrow at (0, -r).
    const Vec3 at = world.hud->damage_arrow->transform.local_position;
    const float r = CombatHud::kArrowRadius;
    EXPECT_NEAR(at.x, c.x_sign * r, 1e-2f);
    EXPECT_NEAR(at.y, c.y_sign * r, 1e-2f);
    // 0.45 s is still inside the half second; the 0.1 s that follows makes 0.55 s and passes it.
    world.rt.advance(0.45);
    EXPECT_TRUE(shown(world.hud->damage_arrow));
    world.rt.advance(0.1);
    EXPECT_FALSE(shown(world.hud->damage_arrow));
  }
}

TEST(CombatHud, TheHitMarkerShowsForAFifthOfASecondAfterAHit) {
  HudWorld world;
  // No shot is fired: raising the weapon's hit count from 0 to 1 is what sets the marker off at
  // the next step.
  world.weapon->hits = 1;
  world.rt.step();
  EXPECT_TRUE(shown(world.hud->hit_marker));
  world.rt.advance(0.15);
  EXPECT_TRUE(shown(world.hud->hit_marker));
  world.rt.advance(0.1);
  EXPECT_FALSE(shown(world.hud->hit_marker));
}

}  // namespace
}  // namespace fps::app

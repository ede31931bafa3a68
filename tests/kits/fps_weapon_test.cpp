// The kit's weapon: the ray from the camera, hit effects by surface, the enemy-hit call
// once per impact, the interval between shots and the counters.

#include <gtest/gtest.h>

#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "sim/testing.h"

namespace fps {
namespace {

// Puts a player with a weapon at the origin, looking along +z from a height of 0.6, and notes the
// name of the enemy in each enemy_hit call, in order. The callback captures this object, so it
// must stay in place while the runtime runs.
struct Range {
  Range() {
    body = create_object("Player");
    Ref<CharacterBody> capsule = body->add_component<CharacterBody>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    Ref<SceneObject> camera = create_object("camera", body);
    camera->transform.local_position = {0, 0.6f, 0};
    player = body->add_component<FpsPlayer>();
    player->camera = camera;
    weapon = body->add_component<FpsWeapon>();
    weapon->fire_interval = 0.25f;
    weapon->effect_seconds = 0.5f;
    weapon->default_effect = Template{"dust", [](SceneObject&) {}};
    // Looked up by the tag of what was hit; a tag without an entry, such as Untagged, gets
    // default_effect.
    weapon->surface_effects["Enemy1"] = Template{"blood", [](SceneObject&) {}};
    FpsKit::calls->enemy_hit = [this](SceneObject& enemy) { enemy_hits.push_back(enemy.name); };
  }
  Ref<SceneObject> target(const std::string& name, const std::string& tag, Vec3 at) {
    Ref<SceneObject> object = create_object(name);
    object->tag = tag;
    object->transform.set_position(at);
    // The box is centred on the given point and 2 deep, so its near face lies 1 unit closer: a
    // target at z = 10 is hit at 9. With a height of 4 it covers y from -2 to 2, the camera's 0.6
    // included.
    object->add_component<BoxCollider>()->size = {2, 4, 2};
    return object;
  }
  Ref<SceneObject> body;
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
  std::vector<std::string> enemy_hits;
};

TEST(FpsWeapon, TheFirstColliderAlongTheLookTakesTheImpact) {
  struct Case {
    const char* name;
    const char* tag;
    bool behind_wall;
    const char* effect;  // the hit effect made, "" for none
    bool enemy_call;
  };
  const Case cases[] = {
      {"enemy", "Enemy1", false, "blood", true},
      {"crate", "Untagged", false, "dust", false},
      {"enemy", "Enemy1", true, "dust", false},  // the wall takes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(c.behind_wall ? " behind a wall" : ""));
    TestRuntime rt;
    Range range;
    range.target(c.name, c.tag, {0, 0, 10});
    if (c.behind_wall) range.target("wall", "Untagged", {0, 0, 5});
    rt.step();
    ASSERT_TRUE(range.weapon->fire());
    EXPECT_EQ(range.weapon->shots_fired, 1);
    // Only enemy impacts count here: the crate is hit and gets its dust, yet hits stays 0.
    EXPECT_EQ(range.weapon->hits, c.enemy_call ? 1 : 0);
    EXPECT_EQ(range.enemy_hits, c.enemy_call ? std::vector<std::string>{"enemy"} : std::vector<std::string>{});
    Ref<SceneObject> effect = find_object(c.effect);
    ASSERT_TRUE(effect);
    // The effect sits on the near face of what was hit, at the camera's height.
    float face = c.behind_wall ? 4 : 9;
    EXPECT_TRUE(near(effect->transform.position(), {0, 0.6f, face}, 1e-3f));
    rt.advance(0.6);
    EXPECT_FALSE(effect);  // gone after its time
  }
}

TEST(FpsWeapon, EveryImpactOnAnEnemyIsOneCall) {
  TestRuntime rt;
  Range range;
  // Without an interval the three shots fall in one frame, which shows that the calls are not
  // merged per frame or per enemy.
  range.weapon->fire_interval = 0;
  range.target("enemy", "Enemy1", {0, 0, 10});
  rt.step();
  for (int shot = 0; shot < 3; ++shot) ASSERT_TRUE(range.weapon->fire());  // three in one frame
  EXPECT_EQ(range.enemy_hits.size(), 3u);
}

TEST(FpsWeapon, AShotBeforeTheIntervalIsRefused) {
  TestRuntime rt;
  Range range;
  rt.step();
  EXPECT_TRUE(range.weapon->fire());  // nothing hit: still a shot
  EXPECT_FALSE(range.weapon->fire());
  // 14 frames are 0.233 s, short of 0.25. The refused shot must not restart the interval, or the
  // one a frame later would be refused too; refusals do not count in shots_fired either.
  rt.step(14);
  EXPECT_FALSE(range.weapon->fire());
  rt.step();  // 15 frames = 0.25 s
  EXPECT_TRUE(range.weapon->fire());
  EXPECT_EQ(range.weapon->shots_fired, 2);
}

TEST(FpsWeapon, EveryShotThatLeavesSoundsOnceOverlappingTheLast) {
  TestRuntime rt;
  Range range;
  range.weapon->fire_interval = 0.1f;
  auto sound = create_object("ShotSound", range.body)->add_component<AudioSource>();
  sound->clip = AudioClip{"shot", 0.3f};
  range.weapon->shot_sound = sound;
  rt.step();
  ASSERT_TRUE(range.weapon->fire());
  EXPECT_FALSE(range.weapon->fire());  // refused: no sound
  rt.step(6);
  ASSERT_TRUE(range.weapon->fire());
  EXPECT_EQ(rt.log().count("audio: play shot"), 2);
  EXPECT_EQ(sound->one_shots_playing(), 2);  // the second does not cut the first off
  // A player whose controls are gone fires nothing and hears nothing.
  range.player->apply_damage(1000, {}, false);
  rt.step(10);
  EXPECT_FALSE(range.weapon->fire());
  EXPECT_EQ(rt.log().count("audio: play shot"), 2);
}

TEST(FpsWeapon, AMeleeWeaponReachesOnlyItsRange) {
  TestRuntime rt;
  Range range;
  range.weapon->melee = true;
  range.weapon->range = 2;
  bool blow = false;
  range.weapon->surface_effects["Enemy1"] = Template{"blood", [&blow](SceneObject&) { blow = true; }};
  range.target("far", "Enemy1", {0, 0, 10});
  rt.step();
  range.weapon->fire();
  EXPECT_TRUE(range.enemy_hits.empty());
  EXPECT_FALSE(blow);
  // Its near face is at z = 1, within the range of 2, while the far enemy's is at 9. The blow flag
  // is set when the effect is built, so it tells that an effect was made.
  range.target("near", "Enemy1", {0, 0, 2});
  rt.step(20);  // past the interval
  range.weapon->fire();
  EXPECT_EQ(range.enemy_hits, std::vector<std::string>{"near"});
  EXPECT_TRUE(blow);
}

TEST(FpsWeapon, AShotKicksTheGunAndFlashesItsMuzzleForAMoment) {
  TestRuntime rt;
  Range range;
  rt.step();
  EXPECT_EQ(range.weapon->recoil(), 0.0f);  // never fired
  EXPECT_FALSE(range.weapon->muzzle_flash());
  ASSERT_TRUE(range.weapon->fire());
  EXPECT_EQ(range.weapon->recoil(), 1.0f);
  EXPECT_TRUE(range.weapon->muzzle_flash());
  rt.step(2);  // 1/30 s: the flash still shows, the kick eases back
  EXPECT_TRUE(range.weapon->muzzle_flash());
  const float easing = range.weapon->recoil();
  EXPECT_GT(easing, 0.0f);
  EXPECT_LT(easing, 1.0f);
  rt.step(2);
  EXPECT_FALSE(range.weapon->muzzle_flash());
  EXPECT_LT(range.weapon->recoil(), easing);
  rt.step(6);  // past kRecoilSeconds
  EXPECT_EQ(range.weapon->recoil(), 0.0f);
  // A slow frame after a shot still shows the flash and the kick, once.
  rt.step(10);  // past the fixture's interval of 0.25 s
  ASSERT_TRUE(range.weapon->fire());
  rt.step(1, 0.5);
  EXPECT_TRUE(range.weapon->muzzle_flash());
  EXPECT_GT(range.weapon->recoil(), 0.5f);
  rt.step();
  EXPECT_FALSE(range.weapon->muzzle_flash());
  EXPECT_EQ(range.weapon->recoil(), 0.0f);
  // A shot that freezes the game (a level's last kill) still eases back in real time.
  rt.step(30);
  ASSERT_TRUE(range.weapon->fire());
  set_time_scale(0);
  rt.step(12);
  EXPECT_FALSE(range.weapon->muzzle_flash());
  EXPECT_EQ(range.weapon->recoil(), 0.0f);
  set_time_scale(1);
  rt.step();
  // A refused shot kicks nothing.
  range.player->touch_controls = create_object("controls");
  range.player->touch_controls->set_active(false);
  rt.step(30);
  EXPECT_FALSE(range.weapon->fire());
  EXPECT_EQ(range.weapon->recoil(), 0.0f);
  EXPECT_FALSE(range.weapon->muzzle_flash());
}

}  // namespace
}  // namespace fps

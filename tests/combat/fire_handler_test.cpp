// The enemy weapon: the hit test, the slot cycle, the flash and re-arm delays, damage
// through the kit, and the animation event that fires it.

#include "combat/fire_handler.h"

#include <gtest/gtest.h>

#include "combat/bullet_move.h"
#include "platform/time.h"
#include "tests/combat/combat_fixture.h"

namespace fps {
namespace {

using testing::TestPlayer;

// An enemy 10 units before the player, its muzzle 1 unit ahead of its body.
struct Gunman {
  explicit Gunman(int slots) {
    body = testing::make_enemy("gunman", {0, 0, -10});
    muzzle = create_object("muzzle", body);
    muzzle->transform.local_position = {0, 0, 1};
    flash = create_object("flash", body);
    flash->set_active(false);
    Ref<SceneObject> sound = create_object("sound", body);
    fire_sound = sound->add_component<AudioSource>();
    fire_sound->clip = AudioClip{"shot", 0.2f};
    weapon = body->add_component<FireHandler>();
    weapon->Fire = fire_sound;
    weapon->DamageAmount = 7;
    weapon->RayOrigin = muzzle;
    weapon->MuzzleFlesh = flash;
    for (int k = 0; k < slots; ++k) {
      Ref<SceneObject> bullet = create_object("bullet" + std::to_string(k));
      bullet->transform.set_position({50, 0, 50});
      weapon->Bullets.push_back(bullet);
    }
  }
  Ref<SceneObject> body, muzzle, flash;
  Ref<AudioSource> fire_sound;
  Ref<FireHandler> weapon;
};

TEST(FireHandler, WhenStartedEverySlotWaitsHiddenAtTheMuzzle) {
  TestRuntime rt;
  TestPlayer player;
  Gunman gunman(4);
  gunman.weapon->Player = player.body;
  rt.step();
  for (const auto& bullet : gunman.weapon->Bullets) {
    EXPECT_FALSE(bullet->active_self());
    EXPECT_TRUE(near(bullet->transform.position(), {0, 0, -9}));
  }
}

TEST(FireHandler, AClearShotShowsABulletAndDamagesThePlayer) {
  TestRuntime rt;
  TestPlayer player;
  Gunman gunman(4);
  gunman.weapon->Player = player.body;
  rt.step();
  gunman.weapon->DoFire();
  EXPECT_TRUE(gunman.flash->active_self());
  EXPECT_TRUE(gunman.fire_sound->is_playing());
  EXPECT_TRUE(gunman.weapon->Bullets[0]->active_self());
  EXPECT_EQ(gunman.weapon->BulletCounter, 1);
  EXPECT_FLOAT_EQ(player.player->health, 93);
  EXPECT_EQ(player.player->hits_taken, 1);
  EXPECT_TRUE(rt.log().contains("player: hit 7 by gunman, health 93"));
}

TEST(FireHandler, AWallTakesTheShot) {
  TestRuntime rt;
  TestPlayer player;
  Gunman gunman(4);
  gunman.weapon->Player = player.body;
  testing::make_wall("wall", {0, 0, -5}, {4, 4, 0.5f});
  rt.step();
  gunman.weapon->DoFire();
  EXPECT_TRUE(gunman.flash->active_self());  // the flash and the sound still come
  EXPECT_TRUE(gunman.fire_sound->is_playing());
  EXPECT_FALSE(gunman.weapon->Bullets[0]->active_self());
  EXPECT_EQ(gunman.weapon->BulletCounter, 0);
  EXPECT_FLOAT_EQ(player.player->health, 100);
}

TEST(FireHandler, AHitOnSomethingWithoutTheKitsPlayerDoesNoDamage) {
  TestRuntime rt;
  Ref<SceneObject> decoy = testing::make_enemy("decoy", {0, 0, 0});
  decoy->tag = kPlayerTag;  // tagged, but no player component
  Gunman gunman(4);
  gunman.weapon->Player = decoy;
  rt.step();
  gunman.weapon->DoFire();
  EXPECT_TRUE(gunman.weapon->Bullets[0]->active_self());
  EXPECT_FALSE(rt.log().contains("player: dead"));
}

TEST(FireHandler, TheSlotCycle) {
  struct Case {
    int slots;
    std::vector<int> fired;  // the slot each of five shots shows
  };
  // Four slots cycle 0..3; fewer cycle over what there is; none shows no bullet.
  const Case cases[] = {
      {4, {0, 1, 2, 3, 0}}, {6, {0, 1, 2, 3, 0}}, {3, {0, 1, 2, 0, 1}}, {1, {0, 0, 0, 0, 0}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    TestRuntime rt;
    TestPlayer player;
    Gunman gunman(c.slots);
    gunman.weapon->Player = player.body;
    rt.step();
    std::vector<int> fired;
    for (int shot = 0; shot < 5; ++shot) {
      for (const auto& bullet : gunman.weapon->Bullets) bullet->set_active(false);
      gunman.weapon->DoFire();
      for (int k = 0; k < static_cast<int>(gunman.weapon->Bullets.size()); ++k) {
        if (gunman.weapon->Bullets[k]->active_self()) fired.push_back(k);
      }
      rt.step();
    }
    EXPECT_EQ(fired, c.fired);
    EXPECT_FLOAT_EQ(player.player->health, 100 - 5 * 7);  // damage does not need a slot
  }
}

TEST(FireHandler, ACounterOutOfRangeStartsTheCycleOver) {
  TestRuntime rt;
  TestPlayer player;
  Gunman gunman(2);
  gunman.weapon->Player = player.body;
  gunman.weapon->BulletCounter = 3;  // scene data past the two slots
  rt.step();
  gunman.weapon->DoFire();
  EXPECT_TRUE(gunman.weapon->Bullets[0]->active_self());
  EXPECT_EQ(gunman.weapon->BulletCounter, 1);
}

TEST(FireHandler, FlashOffAfterATenthAndTheNextSlotReArmedAfterSevenThousandths) {
  TestRuntime rt;
  TestPlayer player;
  Gunman gunman(4);
  gunman.weapon->Player = player.body;
  Ref<BulletMove> flight = gunman.weapon->Bullets[0]->add_component<BulletMove>();
  flight->Player1 = player.body;
  flight->bulletSpeed = 0.5f;
  gunman.weapon->Bullets[1]->set_active(true);  // the next slot, still out from an old shot
  rt.step();
  gunman.weapon->DoFire();
  rt.step();  // 1/60 s: past the re-arm delay, not the flash's
  EXPECT_FALSE(gunman.weapon->Bullets[1]->active_self());
  EXPECT_TRUE(near(gunman.weapon->Bullets[1]->transform.position(), {0, 0, -9}));
  EXPECT_TRUE(gunman.weapon->Bullets[0]->active_self());  // the one fired flies on
  EXPECT_TRUE(near(gunman.weapon->Bullets[0]->transform.position(), {0, 0.02f, -8.5f}, 0.05f));
  EXPECT_TRUE(gunman.flash->active_self());
  rt.step(5);  // 6 frames = 0.1 s
  EXPECT_FALSE(gunman.flash->active_self());
}

TEST(FireHandler, TheShootingAnimationsEventFiresIt) {
  TestRuntime rt;
  TestPlayer player;
  Gunman gunman(4);
  Ref<Animator> anim = testing::add_enemy_animator(gunman.body);
  anim->on_event(kDoFireEvent, [weapon = gunman.weapon] {
    if (weapon) weapon->DoFire();
  });
  gunman.weapon->Player = player.body;
  rt.step();
  anim->play(kShootState);
  rt.step(14);  // 14/60 s: before the event at 0.25 s
  EXPECT_FLOAT_EQ(player.player->health, 100);
  rt.step(2);
  EXPECT_FLOAT_EQ(player.player->health, 93);
  rt.advance(1);  // once per loop of the state
  EXPECT_FLOAT_EQ(player.player->health, 86);
}

}  // namespace
}  // namespace fps

#pragma once
// The enemy weapon: one shot per DoFire(): muzzle flash, shot sound, a hit test from the
// muzzle to the player that walls block, a visible bullet from the slot cycle, and damage
// through the kit. Nothing in the code calls DoFire(): the scene binds it to the "DoFire"
// event of the enemy's shooting state (which frames fire is animation data).

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace fps {

class FireHandler : public Component {
 public:
  Ref<SceneObject> Player;                // the player, the target of every shot
  Ref<AudioSource> Fire;                  // shot sound
  int DamageAmount = 0;                   // damage per hit on the player
  Ref<SceneObject> RayOrigin;             // muzzle point: origin of the hit test and of the bullets
  Ref<SceneObject> MuzzleFlesh;           // muzzle flash
  std::vector<Ref<SceneObject>> Bullets;  // visible bullet slots (4)
  int BulletCounter = 0;                  // the slot of the next shot
  Vec3 aim_offset;                        // world units added to the player's position when aiming:
                                          // zero aims at the player, a sideways one is a shot gone wide

  static constexpr int kBulletSlots = 4;             // slots a shot cycles through
  static constexpr float kMuzzleFlashTime = 0.1f;    // game seconds the flash shows
  static constexpr float kBulletRearmTime = 0.007f;  // game seconds before the next slot re-arms

  // One shot.
  void DoFire();
  // Hides the muzzle flash.
  void MuzzleOff();
  // Hides the slot of the next shot and puts it back at the muzzle.
  void BulletoFF();

  // How many slots the cycle uses: 4, or fewer when the scene gave fewer.
  int slot_count() const;

 protected:
  void on_started() override;

 private:
  // Hides a slot and puts it at the muzzle; an unset slot or muzzle is skipped.
  void rearm(int slot);
};

}  // namespace fps

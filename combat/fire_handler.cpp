#include "combat/fire_handler.h"

#include <algorithm>

#include "combat/scene_names.h"
#include "platform/fpskit.h"
#include "platform/physics.h"

namespace fps {

int FireHandler::slot_count() const { return static_cast<int>(std::min<std::size_t>(Bullets.size(), kBulletSlots)); }

void FireHandler::on_started() {
  for (int slot = 0; slot < slot_count(); ++slot) rearm(slot);
}

void FireHandler::rearm(int slot) {
  const Ref<SceneObject>& bullet = Bullets[static_cast<std::size_t>(slot)];
  if (!bullet) return;
  bullet->set_active(false);
  if (RayOrigin) bullet->transform.set_position(RayOrigin->transform.position());
}

void FireHandler::DoFire() {
  if (MuzzleFlesh) MuzzleFlesh->set_active(true);
  invoke([this] { MuzzleOff(); }, kMuzzleFlashTime);
  if (Fire) Fire->play();
  if (!RayOrigin || !Player) return;
  const Vec3 origin = RayOrigin->transform.position();
  std::optional<RayHit> hit = ray_cast(origin, Player->transform.position() + aim_offset - origin);
  // Walls and anything else between the muzzle and the player take the shot.
  if (!hit || !hit->object || hit->object->tag != kPlayerTag) return;

  const int slots = slot_count();
  if (slots > 0) {
    // A counter the scene set out of range starts the cycle over rather than read past it.
    if (BulletCounter < 0 || BulletCounter >= slots) BulletCounter = 0;
    if (const Ref<SceneObject>& bullet = Bullets[static_cast<std::size_t>(BulletCounter)]) {
      bullet->transform.set_position(origin);
      bullet->set_active(true);
    }
    invoke([this] { BulletoFF(); }, kBulletRearmTime);
    BulletCounter = (BulletCounter + 1) % slots;
  }

  if (Ref<FpsPlayer> player = hit->object->get_component<FpsPlayer>()) {
    player->apply_damage(static_cast<float>(DamageAmount), object().ref(), false);
  }
}

void FireHandler::MuzzleOff() {
  if (MuzzleFlesh) MuzzleFlesh->set_active(false);
}

void FireHandler::BulletoFF() {
  const int slots = slot_count();
  if (slots == 0) return;
  if (BulletCounter < 0 || BulletCounter >= slots) BulletCounter = 0;
  // The slot of the next shot: the one just fired flies on.
  rearm(BulletCounter);
}

}  // namespace fps

/*
 * Homes in on the player by re-reading their position each frame; without a player the bullet
 * stays put.
 */
#include "combat/bullet_move.h"

namespace fps {

void BulletMove::on_frame() {
  if (!Player1) return;
  Vec3 target = Player1->transform.position();
  target.y += kAimHeight;
  transform().set_position(move_towards(transform().position(), target, bulletSpeed));
}

void BulletMove::on_trigger_enter(SceneObject& /*other*/) { object().set_active(false); }

}  // namespace fps

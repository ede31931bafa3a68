#include "combat/look_at_script.h"

#include <cmath>

namespace fps {

void LookAtScript::on_frame() {
  if (!Player) return;
  Transform& t = transform();
  const Quat before = t.rotation();
  t.look_at(Player->transform.position());
  // Yaw alone: dropping x and z of the look rotation leaves its turn about the vertical
  // axis, once normalised again (unnormalised it would scale the enemy and its children).
  Quat yaw = t.rotation();
  yaw.x = 0;
  yaw.z = 0;
  const float length = std::sqrt(yaw.y * yaw.y + yaw.w * yaw.w);
  if (length < 1e-6f) {
    t.set_rotation(before);  // no yaw to keep (the player straight above or below)
    return;
  }
  yaw.y /= length;
  yaw.w /= length;
  t.set_rotation(yaw);
}

}  // namespace fps

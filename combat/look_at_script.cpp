#include "combat/look_at_script.h"

#include <cmath>

namespace fps {

void LookAtScript::on_frame() {
  if (!Player) return;
  Transform& t = transform();
  const Vec3 target = Player->transform.position();
  const Vec3 to = target - t.position();
  // Straight above or below there is no yaw to take: the enemy keeps its facing.
  if (to.x * to.x + to.z * to.z < 1e-10f) return;
  // Yaw alone: dropping x and z of the look rotation leaves its turn about the vertical
  // axis, once normalised again (unnormalised it would scale the enemy and its children).
  Quat yaw = Quat::look_rotation(to);
  yaw.x = 0;
  yaw.z = 0;
  const float length = std::sqrt(yaw.y * yaw.y + yaw.w * yaw.w);
  if (length < 1e-6f) return;
  yaw.y /= length;
  yaw.w /= length;
  t.set_rotation(yaw);
}

}  // namespace fps

// The kit's weapon: a ray from the holder's camera along its look.

#include <algorithm>

#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace fps {

Ref<FpsPlayer> FpsWeapon::holder() { return player ? player : get_component<FpsPlayer>(); }

bool FpsWeapon::fire() {
  Ref<FpsPlayer> shooter = holder();
  if (!shooter || !shooter->controls_enabled()) return false;
  // Game time: a tiny allowance keeps shots at exactly the interval from being refused
  // for the rounding of summed frame times.
  if (game_time() - last_shot_ < static_cast<double>(fire_interval) - 1e-6) return false;
  last_shot_ = game_time();
  last_shot_real_ = real_time();
  last_shot_frame_ = frame_count();
  ++shots_fired;
  // One-shots: shots at the fire interval overlap rather than cut each other off.
  if (shot_sound) shot_sound->play_one_shot(shot_sound->clip);
  // The ray starts inside the holder's own body, which it passes through.
  std::optional<RayHit> hit = ray_cast(shooter->eye(), shooter->look_direction(), range);
  if (!hit || !hit->object) return true;
  FpsImpact impact{hit->object, hit->object->tag, hit->point, hit->normal, melee};
  if (impact.tag == kEnemyTag) ++hits;
  FpsKit::impact(impact, surface_effects, default_effect, effect_seconds);
  return true;
}

double FpsWeapon::since_shot() const {
  // Real time: a shot that froze the game (the last kill) still stops flashing.
  const double since = real_time() - last_shot_real_;
  // The frame after the shot counts at most a 60th of a second: a slow frame (a software
  // renderer, a stall) still shows the flash and the kick once.
  if (frame_count() - last_shot_frame_ <= 1) return std::min(since, 1.0 / 60);
  return since;
}

float FpsWeapon::recoil() const {
  const double since = since_shot();
  if (since < 0 || since >= static_cast<double>(kRecoilSeconds)) return 0;
  return 1 - static_cast<float>(since) / kRecoilSeconds;
}

bool FpsWeapon::muzzle_flash() const {
  const double since = since_shot();
  return since >= 0 && since < static_cast<double>(kFlashSeconds);
}

}  // namespace fps

// The kit's weapon: a ray from the holder's camera along its look.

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

}  // namespace fps

#include "combat/enemy_aim.h"

#include <algorithm>
#include <cmath>

#include "combat/scene_names.h"
#include "platform/time.h"

namespace fps {

void EnemyAim::note_state() {
  const bool shooting = anim && anim->current_state() == kShootState;
  if (!shooting) {
    shooting_since_ = -1;
  } else if (shooting_since_ < 0) {
    shooting_since_ = game_time();
  }
}

void EnemyAim::on_frame() { note_state(); }

void EnemyAim::pull_trigger() {
  if (!weapon) return;
  // The event may come in the frame the state began, before this frame's look at it.
  note_state();
  if (shooting_since_ >= 0 && game_time() - shooting_since_ < static_cast<double>(reaction)) return;
  ++shots_;
  const double share = std::clamp(static_cast<double>(accuracy), 0.0, 1.0);
  constexpr double kRounding = 1e-9;
  const bool aimed = std::floor(shots_ * share + kRounding) > std::floor((shots_ - 1) * share + kRounding);
  Vec3 wide;
  if (!aimed && weapon->Player && weapon->RayOrigin) {
    // Beside the player, across the line of fire, to alternate sides.
    Vec3 line = weapon->Player->transform.position() - weapon->RayOrigin->transform.position();
    line.y = 0;
    const Vec3 across = line.length() > 1e-4f ? Vec3{-line.z, 0, line.x}.normalized() : Vec3{1, 0, 0};
    wide = across * (shots_ % 2 == 0 ? kWide : -kWide);
  }
  weapon->aim_offset = wide;
  weapon->DoFire();
  if (weapon) weapon->aim_offset = Vec3{};
}

}  // namespace fps

/*
 * Builds the three-state pose controller, and polls an enemy's health once a frame, comparing it
 * with the remembered value to start or end a flinch.
 */
#include "combat/enemy_pose.h"

#include "combat/scene_names.h"

namespace fps {

std::shared_ptr<const AnimatorController> pose_controller(const std::string& first) {
  auto controller = std::make_shared<AnimatorController>();
  controller->states = {
      AnimatorState{kStandPose, 1, true, 1, {}},
      AnimatorState{kFlinchPose, kFlinchSeconds, false, 1, {}},
      AnimatorState{kFallPose, kFallSeconds, false, 1, {}},
  };
  controller->default_state = first;
  return controller;
}

void EnemyPose::on_started() {
  if (!health) health = get_component<EnemyHealth>();
  // Taken at start so that a hit landing before the first frame still shows as a drop.
  if (health) seen_health_ = health->Health;
}

void EnemyPose::on_frame() {
  if (!health || !pose) return;
  const int now = health->Health;
  const bool hit = now < seen_health_;
  // Two hits within one frame, 40 to 20, make a single flinch.
  seen_health_ = now;
  if (hit && !health->killed()) {
    // Each hit starts the flinch over, also one that lands while the last still shows.
    if (pose->current_state() == kFlinchPose) pose->play(kStandPose);
    pose->play(kFlinchPose);
    return;
  }
  // Flinch does not loop, so without this the figure would stay in it.
  if (pose->current_state() == kFlinchPose && pose->state_time() >= kFlinchSeconds) pose->play(kStandPose);
}

}  // namespace fps

#pragma once
// How an enemy's body answers the player's shots: it flinches on a hit that leaves it
// standing and its dead body falls. Both are states of a pose animator of their own
// (kStandPose, kFlinchPose, kFallPose of combat/scene_names.h), apart from the enemy's
// controller, so a flinch never breaks off the shooting state and the shots it times.
// Headless they are the animators' states; the window leans and lays the figure by them.

#include <memory>
#include <string>

#include "combat/enemy_health.h"
#include "combat/scene_names.h"
#include "platform/animation.h"
#include "platform/engine.h"

namespace fps {

// The pose controller: "Stand" (looping), "Flinch" (kFlinchSeconds, held at its end),
// "Fall" (kFallSeconds, held at its end: the body lies); `first` plays from the start. A
// dead body's animator runs in real time (Animator::UpdateMode::UnscaledTime), as the last
// kill freezes the game at once.
std::shared_ptr<const AnimatorController> pose_controller(const std::string& first);

// On the enemy root, beside its EnemyHealth: each hit it survives plays "Flinch" from its
// start on `pose` (the "Pose" child's animator), which goes back to "Stand" once the flinch
// is over. A hit is a drop of the health from one frame to the next.
class EnemyPose : public Component {
 public:
  Ref<EnemyHealth> health;  // empty: the EnemyHealth of this object
  Ref<Animator> pose;

 protected:
  void on_started() override;
  void on_frame() override;

 private:
  int seen_health_ = 0;
};

}  // namespace fps

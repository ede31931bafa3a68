#pragma once
// How well an enemy shoots, set per level by its difficulty. Bound to the shooting state's
// "DoFire" event in place of FireHandler::DoFire: once the enemy starts shooting (it has the
// player in range) it holds its fire for `reaction` seconds of game time, taking aim; then
// a share `accuracy` of its shots is aimed at the player and the others go wide to one side,
// spread evenly and without chance (the n-th shot is aimed when n x accuracy passes a whole
// number), so a session replays shot for shot.

#include "combat/fire_handler.h"
#include "platform/animation.h"
#include "platform/engine.h"

namespace fps {

class EnemyAim : public Component {
 public:
  Ref<Animator> anim;       // the enemy's: when its shooting state began
  Ref<FireHandler> weapon;  // fires the shots
  float reaction = 0;       // game seconds from the start of shooting to the first shot
  float accuracy = 1;       // 0..1: share of shots aimed at the player

  static constexpr float kWide = 1.6f;  // world units a shot gone wide passes beside the player

  // One shot of the shooting animation: held back, aimed or wide.
  void pull_trigger();
  int shots() const { return shots_; }

 protected:
  void on_frame() override;

 private:
  void note_state();
  double shooting_since_ = -1;  // game time the shooting state began; -1: not shooting
  int shots_ = 0;               // shots fired since start
};

}  // namespace fps

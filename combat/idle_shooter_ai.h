#pragma once
// The stationary shooter: sets "InShootRange" while the player is inside its range and
// clears "InRange" otherwise. It never sets "InShootRange" back to false.

#include "platform/animation.h"
#include "platform/engine.h"

namespace fps {

class IdleShooterAI : public Component {
 public:
  Ref<Animator> anim;       // fetched from its own object (else its children) when started
  float ERange = 0;         // world units: shooting range
  Ref<SceneObject> Player;  // the player

 protected:
  void on_started() override;
  void on_frame() override;
};

}  // namespace fps

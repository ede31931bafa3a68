#pragma once
// The sitting-and-standing shooter: fetches the animator of its object and does nothing
// else; its animation controller does the rest.

#include "platform/animation.h"
#include "platform/engine.h"

namespace fps {

class SitStandShooterAI : public Component {
 public:
  Ref<SceneObject> Player;  // the player
  Ref<Animator> anim;       // fetched from its own object (else its children) when started
  float Shhotingrange = 0;  // world units

 protected:
  void on_started() override;
};

}  // namespace fps

#pragma once
// The pursuer: runs to the player along the navigation mesh and stops to shoot inside its
// range; idles once the level is over. The state changes only on the transitions (agent
// enabled or disabled), while "InShootRange" is written every frame.

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/navigation.h"

namespace fps {

class EnemyFollowScript : public Component {
 public:
  Ref<Animator> anim;       // fetched from its own object (else its children) when started
  float range = 0;          // world units: shooting range
  float Distance = 0;       // world units to the player, measured this frame
  Ref<SceneObject> Player;  // the player
  Ref<NavAgent> NAV;        // fetched from its own object when started

 protected:
  void on_started() override;
  void on_frame() override;
};

}  // namespace fps

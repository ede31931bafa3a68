#pragma once
// An activation zone: the player walking in wakes a dormant enemy, and the zone goes.

#include "platform/engine.h"

namespace fps {

class ActiveEnemy : public Component {
 public:
  Ref<SceneObject> Enemy;  // the dormant (hidden) enemy to wake; unset: the zone does nothing

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace fps

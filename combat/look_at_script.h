#pragma once
// Keeps the enemy turned towards the player about the vertical axis, whether or not the
// level is over.

#include "platform/engine.h"

namespace fps {

class LookAtScript : public Component {
 public:
  Ref<SceneObject> Player;  // the player

 protected:
  void on_frame() override;
};

}  // namespace fps

#pragma once
// A dead body: goes on its 802nd shown frame (a frame count, not a time, so it counts on
// while the game is paused), showing DaedObject when set.

#include "platform/engine.h"

namespace fps {

class DeadBody : public Component {
 public:
  Ref<SceneObject> DaedObject;  // optional: shown when the body goes
  int i = 0;                    // shown frames counted so far

  static constexpr int kLastFrame = 801;  // at this count the body goes

 protected:
  void on_frame() override;
};

}  // namespace fps

#pragma once
// A visible bullet: flies to just above the player by a fixed distance per frame (frames,
// not time: it flies on while the game is paused) and hides on any trigger contact.

#include "platform/engine.h"

namespace fps {

class BulletMove : public Component {
 public:
  Ref<SceneObject> Player1;  // the player
  float bulletSpeed = 0;     // world units per frame, whatever the frame time or time scale

  static constexpr float kAimHeight = 0.4f;  // world units above the player's position

 protected:
  void on_frame() override;
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace fps

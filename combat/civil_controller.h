#pragma once
// A civilian walking to a goal point: reaching it within Distance fails the level.

#include "platform/engine.h"

namespace fps {

class CivilController : public Component {
 public:
  bool MoveTowords = false;  // the figure is moving
  float speed = 0;           // world units per second of game time
  int Distance = 0;          // world units: arriving this near the goal fails the level
  Ref<SceneObject> MoveToW;  // the goal point

  // Sets the figure moving again (for scene buttons or animation events).
  void CivMove();

 protected:
  void on_started() override;
  void on_frame() override;
};

}  // namespace fps

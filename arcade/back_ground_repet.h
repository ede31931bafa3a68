#pragma once
// An arcade background tile that scrolls down and jumps back up, endlessly.

#include "platform/engine.h"

namespace fps {

class BackGroundRepet : public Component {
 public:
  float speed = 0;   // world units per second of game time
  float startY = 0;  // world height it jumps back to
  float endY = 0;    // world height at (or below) which it jumps

 protected:
  void on_frame() override;
};

}  // namespace fps

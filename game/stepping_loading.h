#pragma once
// A loading indicator that ticks clockwise in 72 degree steps, five positions per turn.

#include "game/loading_indicator.h"

namespace fps {

class simplerotate : public LoadingIndicator {
 public:
  float rotateSpeed = 200;  // steps per game second
  float currentvalue = 0;   // steps so far; its whole part picks the position

  static constexpr float kStepDegrees = 72;

 protected:
  void on_frame() override;
};

}  // namespace fps

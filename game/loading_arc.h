#pragma once
// A loading indicator that spins counter-clockwise while its arc grows to 0.3 of a turn and
// shrinks back below 0.02, over and over.

#include "game/loading_indicator.h"

namespace fps {

class Loading : public LoadingIndicator {
 public:
  bool up = false;           // the arc is growing
  float rotateSpeed = 200;   // degrees per game second, counter-clockwise
  float openSpeed = 0.005f;  // fill added per frame while growing
  float closeSpeed = 0.01f;  // fill taken per frame while shrinking

 protected:
  void on_started() override;
  void on_frame() override;
};

}  // namespace fps

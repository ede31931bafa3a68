#pragma once
// Loading indicators that spin about their own z axis at a steady speed.

#include "game/loading_indicator.h"

namespace fps {

// Spins counter-clockwise.
class rotatetotate : public LoadingIndicator {
 public:
  float rotateSpeed = 200;  // degrees per game second

 protected:
  void on_frame() override;
};

// Spins clockwise.
class SimpleLoading : public LoadingIndicator {
 public:
  float rotateSpeed = 200;  // degrees per game second

 protected:
  void on_frame() override;
};

}  // namespace fps

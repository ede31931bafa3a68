#pragma once
// Input of the current frame: the back key and taps (or clicks) at screen points.

#include <vector>

namespace fps {

struct ScreenPoint {
  float x = 0;  // pixels from the left
  float y = 0;  // pixels from the bottom
};

class Input {
 public:
  virtual ~Input() = default;
  // The back key (Escape on a desktop) was released in this frame.
  virtual bool back_key_released() const = 0;
  // Taps and clicks that happened in this frame, in order.
  virtual const std::vector<ScreenPoint>& taps() const = 0;
};

// The running runtime's input.
Input& input();

}  // namespace fps

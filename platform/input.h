#pragma once
// Input of the current frame: the back key, taps (or clicks) at screen points, and the
// fingers on the screen.
//
// Fingers. Each finger has an id the platform gives it from the moment it touches the screen
// (Began) through its moves (Moved) until it is lifted (Ended). A finger that nothing claims
// ends as a tap where it was lifted, so a touch on a menu is a tap as a click is. Controls
// that follow a finger (a stick, a look pad, a held fire button) claim it in the frame it
// begins: it is then theirs alone until it ends, and makes no tap.

#include <vector>

namespace fps {

struct ScreenPoint {
  float x = 0;  // pixels from the left
  float y = 0;  // pixels from the bottom
};

struct TouchEvent {
  enum class Phase { Began, Moved, Ended };
  int id = 0;
  Phase phase = Phase::Began;
  ScreenPoint point;  // where the finger is (Ended: where it was lifted)
};

class Input {
 public:
  virtual ~Input() = default;
  // The back key (Escape on a desktop) was released in this frame.
  virtual bool back_key_released() const = 0;
  // Taps and clicks that happened in this frame, in order.
  virtual const std::vector<ScreenPoint>& taps() const = 0;
  // What the fingers did in this frame, in order.
  virtual const std::vector<TouchEvent>& touches() const = 0;
  // Takes the finger `id` (down now) for a control: it makes no tap when it ends.
  virtual void claim_touch(int id) = 0;
};

// The running runtime's input.
Input& input();

}  // namespace fps

#pragma once
// ScriptedInput: the input of headless runs and tests. Events are queued for the next
// frame and become the current frame's input when the runtime calls begin_frame().

#include <vector>

#include "platform/input.h"

namespace fps {

class ScriptedInput final : public Input {
 public:
  // Queues a release of the back key for the next frame; several in one frame count once,
  // as a key can be released only once per frame.
  void press_back();
  // Queues a tap at `point` (pixels from the bottom left) for the next frame, after the
  // taps queued before it.
  void tap(ScreenPoint point);
  // Called by the runtime at the start of each frame: drops the previous frame's events
  // and makes the queued ones current. Events queued during a frame wait for the next.
  void begin_frame();

  bool back_key_released() const override;
  // The reference stays valid until the next begin_frame().
  const std::vector<ScreenPoint>& taps() const override;

 private:
  bool queued_back_ = false;
  std::vector<ScreenPoint> queued_taps_;
  bool back_released_ = false;
  std::vector<ScreenPoint> taps_;
};

}  // namespace fps

#pragma once
// ScriptedInput: the input of every run (headless, tests, and the window, which feeds it
// what the person did). Events are queued for the next frame and become the current frame's
// input when the runtime calls begin_frame().

#include <map>
#include <set>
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
  // Queues what a finger did for the next frame. Every finger event of every source goes
  // through here. A Began for a finger already down, or a Moved or Ended for one that is
  // not, is dropped (a lost event must not leave a gesture running or end another's).
  void touch(TouchEvent event);
  // Called by the runtime at the start of each frame: drops the previous frame's events
  // and makes the queued ones current. Events queued during a frame wait for the next. A
  // finger that ends unclaimed adds a tap where it was lifted, after the queued taps.
  void begin_frame();

  bool back_key_released() const override;
  // The references stay valid until the next begin_frame().
  const std::vector<ScreenPoint>& taps() const override;
  const std::vector<TouchEvent>& touches() const override;
  void claim_touch(int id) override;
  // Fingers down now (queued events included).
  int fingers_down() const { return static_cast<int>(open_.size()); }

 private:
  bool queued_back_ = false;
  std::vector<ScreenPoint> queued_taps_;
  std::vector<TouchEvent> queued_touches_;
  std::set<int> open_;        // fingers down once the queued events are taken
  std::map<int, bool> down_;  // fingers down in the current frame -> claimed by a control
  bool back_released_ = false;
  std::vector<ScreenPoint> taps_;
  std::vector<TouchEvent> touches_;
};

}  // namespace fps

#include "runtime/scripted_input.h"

#include <utility>

namespace fps {

void ScriptedInput::press_back() { queued_back_ = true; }

void ScriptedInput::tap(ScreenPoint point) { queued_taps_.push_back(point); }

void ScriptedInput::begin_frame() {
  back_released_ = std::exchange(queued_back_, false);
  taps_ = std::move(queued_taps_);
  queued_taps_.clear();  // a moved-from vector promises no contents: make it empty
}

bool ScriptedInput::back_key_released() const { return back_released_; }

const std::vector<ScreenPoint>& ScriptedInput::taps() const { return taps_; }

}  // namespace fps

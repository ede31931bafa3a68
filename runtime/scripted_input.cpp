/*
 * Buffers input one frame at a time: events collect in queues until begin_frame() makes them
 * current and replays the touches to find fingers that ended unclaimed. open_ follows fingers as
 * events are queued, down_ as of the current frame.
 */
#include "runtime/scripted_input.h"

#include <utility>

namespace fps {

void ScriptedInput::press_back() { queued_back_ = true; }

void ScriptedInput::tap(ScreenPoint point) { queued_taps_.push_back(point); }

void ScriptedInput::touch(TouchEvent event) {
  const bool down = open_.contains(event.id);
  // One test drops both mismatches: a Began with the finger down (true == true) and a Moved or
  // Ended with it up (false == false).
  if ((event.phase == TouchEvent::Phase::Began) == down) return;
  if (event.phase == TouchEvent::Phase::Began) open_.insert(event.id);
  if (event.phase == TouchEvent::Phase::Ended) open_.erase(event.id);
  queued_touches_.push_back(event);
}

void ScriptedInput::begin_frame() {
  back_released_ = std::exchange(queued_back_, false);
  taps_ = std::move(queued_taps_);
  queued_taps_.clear();  // a moved-from vector promises no contents: make it empty
  touches_ = std::move(queued_touches_);
  queued_touches_.clear();
  for (const TouchEvent& event : touches_) {
    if (event.phase == TouchEvent::Phase::Began) down_[event.id] = false;
    if (event.phase != TouchEvent::Phase::Ended) continue;
    // A finger that began and ended within one frame was never claimed: a quick tap.
    if (!down_[event.id]) taps_.push_back(event.point);
    down_.erase(event.id);
  }
}

bool ScriptedInput::back_key_released() const { return back_released_; }

const std::vector<ScreenPoint>& ScriptedInput::taps() const { return taps_; }

const std::vector<TouchEvent>& ScriptedInput::touches() const { return touches_; }

void ScriptedInput::claim_touch(int id) {
  // Uses find() rather than [], so claiming an unknown or lifted finger adds no entry.
  if (auto it = down_.find(id); it != down_.end()) it->second = true;
}

}  // namespace fps

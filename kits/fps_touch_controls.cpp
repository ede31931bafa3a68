// The kit's touch controls: fingers on the stick, the look pad and the fire button.

#include <algorithm>

#include "platform/fpskit.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace fps {
namespace {

bool on_widget(const Ref<SceneObject>& object, Vec2 point) {
  if (!object || !object->active_in_hierarchy()) return false;
  Ref<RectTransform> layout = object->get_component<RectTransform>();
  return layout && layout->screen_rect().contains(point);
}

}  // namespace

void FpsTouchControls::begin_finger(int id, Vec2 point) {
  if (!player || !player->controls_enabled()) return;
  Gesture gesture{};
  // The fire button first: it may lie over the edge of the look pad.
  if (on_widget(fire, point)) {
    gesture = Gesture::Fire;
  } else if (on_widget(stick, point)) {
    gesture = Gesture::Stick;
  } else if (on_widget(look_pad, point)) {
    gesture = Gesture::Look;
  } else {
    return;
  }
  input().claim_touch(id);
  fingers_[id] = Finger{gesture, point, point};
}

void FpsTouchControls::move_finger(int id, Vec2 point) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  Finger& finger = it->second;
  if (finger.gesture == Gesture::Look && player) {
    player->turn((point.x - finger.at.x) * pad_degrees, (point.y - finger.at.y) * pad_degrees);
  }
  finger.at = point;
  // Sliding off the fire button stops firing; the finger stays claimed, so it taps nothing.
  if (finger.gesture == Gesture::Fire && !on_widget(fire, point)) fingers_.erase(it);
}

void FpsTouchControls::stop_walking() {
  if (walking_ && player) player->stop_moving();
  walking_ = false;
}

void FpsTouchControls::on_frame() {
  for (const TouchEvent& event : input().touches()) {
    const Vec2 point = screen_to_canvas(event.point);
    switch (event.phase) {
      case TouchEvent::Phase::Began: begin_finger(event.id, point); break;
      case TouchEvent::Phase::Moved: move_finger(event.id, point); break;
      case TouchEvent::Phase::Ended:
        move_finger(event.id, point);
        fingers_.erase(event.id);
        break;
    }
  }
  if (!player || !player->controls_enabled()) {
    fingers_.clear();
    stop_walking();
    return;
  }
  const Finger* walk = nullptr;
  bool firing = false;
  for (const auto& [id, finger] : fingers_) {
    if (finger.gesture == Gesture::Stick && walk == nullptr) walk = &finger;
    if (finger.gesture == Gesture::Fire) firing = true;
  }
  if (walk != nullptr) {
    const float forward = std::clamp((walk->at.y - walk->from.y) / stick_reach, -1.0f, 1.0f);
    const float right = std::clamp((walk->at.x - walk->from.x) / stick_reach, -1.0f, 1.0f);
    walking_ = player->move(forward, right, kWalkAhead);
  } else {
    stop_walking();
  }
  if (firing && weapon) weapon->fire();  // refused until the weapon's interval has passed
}

void FpsTouchControls::on_disabled() {
  fingers_.clear();
  stop_walking();
}

}  // namespace fps

#include "runtime/animation_system.h"

#include <algorithm>

#include "runtime/runtime.h"

namespace fps {
namespace {

constexpr int kMaxLoopsPerStep = 1000;  // a state far shorter than a frame cannot stall the frame

}  // namespace

void AnimationSystem::add(Animator& animator) {
  if (animator.slot_ >= 0) return;
  animator.slot_ = static_cast<int>(live_.size());
  live_.push_back(animator.self<Animator>());
}

void AnimationSystem::remove(Animator& animator) {
  if (animator.slot_ >= 0 && static_cast<std::size_t>(animator.slot_) < live_.size()) {
    live_[static_cast<std::size_t>(animator.slot_)] = {};
    holes_ = true;
  }
  animator.slot_ = -1;
}

void AnimationSystem::update(float seconds, float unscaled_seconds) {
  if (seconds > 0 || unscaled_seconds > 0) {
    // Those that join during the walk wait for the next step.
    std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Animator* animator = live_[i].get();
      if (animator == nullptr || !animator->is_active_and_enabled()) continue;
      const float step = animator->update_mode == Animator::UpdateMode::UnscaledTime ? unscaled_seconds : seconds;
      if (step > 0) advance(*animator, step);
    }
  }
  if (holes_) {
    std::erase_if(live_, [](const Ref<Animator>& a) { return !a; });
    for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->slot_ = static_cast<int>(i);
    holes_ = false;
  }
}

void AnimationSystem::fire(Animator& animator, const std::string& event_name) {
  // A copy: a handler may replace the controller the name lives in.
  const std::string name = event_name;
  bool handled = false;
  // By index, each handler copied: a handler may bind more.
  for (std::size_t i = 0; i < animator.handlers_.size(); ++i) {
    if (animator.handlers_[i].first != name) continue;
    handled = true;
    auto handler = animator.handlers_[i].second;
    if (handler) handler();
  }
  if (!handled) animator.log_once("no handler for event", name);
}

void AnimationSystem::advance(Animator& animator, float seconds) {
  animator.ensure_started();
  if (animator.state_ == nullptr) return;
  // Held through the step: an event handler may replace the controller (dropping the last
  // other reference), and the state and events walked below live in it. The animator takes
  // up the new one when next used: play(), set_bool() or current_state() in the handler
  // take it up at once, which ends the step as any change of state does.
  const std::shared_ptr<const AnimatorController> held = animator.started_with_;
  const AnimatorController& controller = *held;
  // The first transition whose condition holds.
  for (const auto& t : controller.transitions) {
    bool from_here = t.from.empty() ? t.to != animator.state_name_ : t.from == animator.state_name_;
    if (!from_here) continue;
    bool value = false;
    bool known = false;
    for (const auto& [name, current] : animator.values_) {
      if (name == t.parameter) {
        value = current;
        known = true;
        break;
      }
    }
    if (!known) {
      animator.log_once("unknown parameter", t.parameter);
      continue;
    }
    if (value != t.value) continue;
    const AnimatorState* target = controller.find_state(t.to);
    if (target == nullptr) {
      animator.log_once("unknown state", t.to);
      continue;
    }
    animator.play(t.to);
    break;
  }

  // Advance the state's time, firing each event passed: one at time t fires when the time
  // goes from before t to t or past it (from t itself in a fresh state, so events at 0 fire).
  const AnimatorState& state = *animator.state_;
  float left = std::max(0.0f, seconds * animator.speed * state.speed);
  unsigned changes = animator.state_changes_;
  bool looping = state.loop && state.length > 0;
  for (int loop = 0; loop < kMaxLoopsPerStep; ++loop) {
    float from = animator.state_time_;
    float to = looping ? std::min(from + left, state.length) : std::min(from + left, std::max(state.length, 0.0f));
    bool fresh = animator.fresh_state_;
    animator.fresh_state_ = false;
    animator.state_time_ = to;
    for (const auto& event : state.events) {
      bool passed = (fresh ? event.time >= from : event.time > from) && event.time <= to;
      if (!passed) continue;
      fire(animator, event.name);
      // A handler that changed the state (or hid the animator) ends this state's step.
      if (animator.state_changes_ != changes || !animator.is_active_and_enabled()) return;
    }
    left -= to - from;
    if (!looping || to < state.length) return;
    // The loop ends: the state starts over (its events at 0 come due again).
    animator.state_time_ = 0;
    animator.fresh_state_ = true;
    if (left <= 0) return;
  }
}

AnimationSystem& current_animation() { return Runtime::current()->animation(); }

}  // namespace fps

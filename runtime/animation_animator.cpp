// The animator of platform/animation.h: state, parameters, and the step the animation
// system runs each frame.

#include <algorithm>

#include "platform/animation.h"
#include "platform/log.h"
#include "runtime/animation_system.h"

namespace fps {

const AnimatorState* AnimatorController::find_state(const std::string& name) const {
  for (const auto& state : states) {
    if (state.name == name) return &state;
  }
  return nullptr;
}

// Takes up the controller when it is first used or was replaced: its parameters at their
// initial values, its default state from the start.
void Animator::ensure_started() {
  // state_ points into the controller held by started_with_, so the two are replaced together
  // here. Members that read the state or the parameters call this first.
  if (controller == started_with_) return;
  started_with_ = controller;
  values_.clear();
  state_ = nullptr;
  state_name_.clear();
  state_time_ = 0;
  fresh_state_ = true;
  // A step in progress compares this count after each event and ends when it has moved.
  ++state_changes_;
  if (!controller) return;
  for (const auto& p : controller->parameters) values_.emplace_back(p.name, p.initial);
  const AnimatorState* first =
      controller->default_state.empty() ? nullptr : controller->find_state(controller->default_state);
  // An empty or unknown default falls back to the first state listed; with no states at all,
  // state_ stays null and the animator does not advance.
  if (first == nullptr && !controller->states.empty()) first = &controller->states.front();
  if (first != nullptr) {
    state_ = first;
    state_name_ = first->name;
  }
}

void Animator::log_once(const std::string& what, const std::string& name) {
  // Each pair of message and name is logged once per animator, since a step can meet the same
  // unknown name every frame.
  std::string key = what + '\n' + name;
  if (std::find(logged_.begin(), logged_.end(), key) != logged_.end()) return;
  logged_.push_back(key);
  log("animator " + object().name + ": " + what + " \"" + name + "\"");
}

void Animator::play(const std::string& state) {
  ensure_started();
  const AnimatorState* found = started_with_ ? started_with_->find_state(state) : nullptr;
  if (found == nullptr) {
    log_once("unknown state", state);
    return;
  }
  if (found == state_) return;  // it plays already: it goes on
  state_ = found;
  state_name_ = found->name;
  state_time_ = 0;
  // Makes events at time 0 fire in the next step.
  fresh_state_ = true;
  ++state_changes_;
}

void Animator::set_bool(const std::string& parameter, bool value) {
  ensure_started();
  for (auto& [name, current] : values_) {
    if (name == parameter) {
      current = value;
      return;
    }
  }
  log_once("unknown parameter", parameter);
}

bool Animator::get_bool(const std::string& parameter) {
  ensure_started();
  for (const auto& [name, current] : values_) {
    if (name == parameter) return current;
  }
  // An unknown parameter reads as false.
  log_once("unknown parameter", parameter);
  return false;
}

void Animator::on_event(const std::string& name, std::function<void()> handler) {
  // Added beside earlier handlers of the same name, not in their place: an event runs them all in
  // the order they were bound.
  handlers_.emplace_back(name, std::move(handler));
}

const std::string& Animator::current_state() {
  ensure_started();
  return state_name_;
}

void Animator::on_enabled() { current_animation().add(*this); }
void Animator::on_disabled() { current_animation().remove(*this); }

}  // namespace fps

// The animator of platform/animation.h.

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

void Animator::play(const std::string&) {}
void Animator::set_bool(const std::string&, bool) {}
bool Animator::get_bool(const std::string&) { return false; }
void Animator::on_event(const std::string& name, std::function<void()> handler) {
  handlers_.emplace_back(name, std::move(handler));
}
const std::string& Animator::current_state() { return state_name_; }
void Animator::ensure_started() {}
void Animator::log_once(const std::string&, const std::string&) {}
void Animator::on_enabled() { current_animation().add(*this); }
void Animator::on_disabled() { current_animation().remove(*this); }

}  // namespace fps

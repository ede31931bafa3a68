#pragma once
// Animation: an animator per character plays named states of a controller, switches
// between them on bool parameters, and fires events at set times within a state (how the
// shooting state fires the enemy weapon).
//
// When things happen (runtime/README.md has the whole frame):
// - Animators advance in the motion step, after the on_frame walk and after the navigation
//   agents, by this frame's game time: they stand while the time scale is 0. One set to
//   UpdateMode::UnscaledTime advances by the frame's real time instead (an effect that is
//   to play out even when the game freezes). In each step a
//   live animator first takes the first transition whose condition holds, then advances its
//   state's time and fires the events it passed, in time order.
// - play() and set_bool() take effect at once, from any callback; the transitions they
//   cause are taken in the next motion step.
// - An event handler may replace `controller`: the animator takes up the new one (its
//   parameters at their initial values, its default state) at the next play(), set_bool(),
//   get_bool(), current_state() or motion step; taking it up inside a handler ends that
//   animator's step, as a change of state does.
// - Only a live animator (enabled, on an active object) advances; a hidden one keeps its
//   state and time and goes on from there when shown again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fps {

class AnimationSystem;  // the runtime's side

// An event at a time within a state: the animator calls the handlers bound to `name`.
struct AnimationEvent {
  float time = 0;  // seconds from the start of the state (of each loop, for a looping state)
  std::string name;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds; a looping state starts over after this long
  bool loop = true;  // else it holds its last moment
  float speed = 1;   // how fast its time runs against game time
  std::vector<AnimationEvent> events;
};

// State `from` goes to state `to` when bool `parameter` equals `value`. An empty `from`
// means any state (it is not taken while `to` plays already).
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string parameter;
  bool value = true;
};

struct AnimatorParameter {
  std::string name;
  bool initial = false;
};

// What an animator plays: asset data shared by every animator that uses it.
struct AnimatorController {
  std::vector<AnimatorState> states;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorTransition> transitions;  // tried in order; the first that holds is taken
  std::string default_state;                    // empty: the first state

  // The state with this name, or nullptr.
  const AnimatorState* find_state(const std::string& name) const;
};

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;                              // scales every state's time
  UpdateMode update_mode = UpdateMode::Normal;  // game time, or real time (frozen or not)

  // Plays `state` from its start; asking for the state that plays does nothing (it goes
  // on). An unknown state is logged once per name and ignored.
  void play(const std::string& state);
  // Sets a bool parameter; an unknown one is logged once per name and ignored.
  void set_bool(const std::string& parameter, bool value);
  // A bool parameter's value; false (and logged once) for an unknown one.
  bool get_bool(const std::string& parameter);
  // Calls `handler` whenever an event of this name fires on this animator (each bound
  // handler, in the order bound). An event without a handler is logged once per name.
  void on_event(const std::string& name, std::function<void()> handler);

  // The state that plays (the default one until something else is asked for); empty
  // without a controller.
  const std::string& current_state();
  // Seconds into the current state, within the loop for a looping state.
  float state_time() const { return state_time_; }

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  friend class AnimationSystem;
  void ensure_started();
  void log_once(const std::string& what, const std::string& name);

  int slot_ = -1;                                           // the animation system's handle while live
  std::shared_ptr<const AnimatorController> started_with_;  // the controller the state is of
  const AnimatorState* state_ = nullptr;
  std::string state_name_;
  float state_time_ = 0;
  bool fresh_state_ = true;                           // no time has passed in the state yet: events at 0 are due
  unsigned state_changes_ = 0;                        // bumped by every change of state (an event may cause one)
  std::vector<std::pair<std::string, bool>> values_;  // the bool parameters, by name
  std::vector<std::pair<std::string, std::function<void()>>> handlers_;
  std::vector<std::string> logged_;  // names already logged as unknown
};

}  // namespace fps

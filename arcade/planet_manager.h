#pragma once
// One arcade planet: drifts in the x-y plane towards its target; a tap destroys it (with
// an effect and a score line in the log); touching anything destroys it with "Gameover".

#include "platform/engine.h"

namespace fps {

class PlanetManager : public Component {
 public:
  Ref<SceneObject> target;  // what the planet flies to
  float distance = 1;       // flight speed, world units per second of game time
  int score = 0;            // taps counted by this planet; 0 when started
  Template effect;          // made where the planet was tapped (may be empty)

  // Whether the planet has taken its tap or contact: it acts on the first one only.
  bool spent() const { return spent_; }

 protected:
  void on_started() override;
  void on_frame() override;
  void on_tap() override;
  void on_trigger_enter(SceneObject& other) override;

 private:
  bool spent_ = false;
};

}  // namespace fps

#pragma once
// The box-in-zone mission: a "box" entering this trigger completes the level.

#include "platform/engine.h"

namespace fps {

class firstlevel : public Component {
 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace fps

#pragma once
// A button target that toggles the game between running and frozen.

#include "platform/engine.h"

namespace fps {

class PauseResume : public Component {
 public:
  // Time scale 1 becomes 0 and 0 becomes 1; any other value stays.
  void pauseResume();
};

}  // namespace fps

#pragma once
// StartAppBackPlugin: a marker the StartApp banner screen carries; it does nothing (its
// start is empty).

#include "platform/engine.h"

namespace fps {

class StartAppBackPlugin : public Component {
 protected:
  void on_started() override {}  // nothing to do: the component only marks the screen
};

}  // namespace fps

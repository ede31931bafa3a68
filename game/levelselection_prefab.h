#pragma once
// Boot object of the level-selection scene: banner and level-selection moment when the ads
// object exists, otherwise asks the configuration store (once) to make the ads object.

#include "platform/engine.h"

namespace fps {

class Levelselectionprefab : public Component {
 protected:
  void on_started() override;
};

}  // namespace fps

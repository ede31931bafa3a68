#pragma once
// Boot object of the gameplay scene: brings the banner back when the scene is made.

#include "platform/engine.h"

namespace fps {

class Gameplayprefab : public Component {
 protected:
  void on_created() override;  // show_smartbanner(); leaves the time scale alone
};

}  // namespace fps

#pragma once
// Boot object of the first scene: makes the configuration object once per process and, when
// its scene is entered again, brings the banner back and marks the level-selection moment.

#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class Mainplayprefab : public Component {
 public:
  // True until the first Mainplayprefab of the process has started: while it is true the
  // configuration object has not been made yet.
  static inline ProcessStatic<bool> onetime{true};
  Template xml_Readerobj;  // the configuration object (carries ReaderXMLController)

 protected:
  void on_created() override;  // makes the configuration object while onetime holds
  void on_started() override;  // time scale 1; first banner request, or banner + moment
};

}  // namespace fps

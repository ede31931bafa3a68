#include "combat/dead_body.h"

namespace fps {

void DeadBody::on_frame() {
  // Runs only while the body is shown, so hidden frames do not count.
  if (i >= kLastFrame) {
    if (DaedObject) DaedObject->set_active(true);
    destroy(object().ref());
    return;
  }
  ++i;
}

}  // namespace fps

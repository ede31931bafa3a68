#include "game/pause_resume.h"

#include "platform/time.h"

namespace fps {

void PauseResume::pauseResume() {
  // Exact comparisons on purpose: a slow-motion scale (0.5) is left as it is.
  if (time_scale() == 1.0f) {
    set_time_scale(0);
  } else if (time_scale() == 0.0f) {
    set_time_scale(1);
  }
}

}  // namespace fps

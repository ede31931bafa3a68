#include "arcade/spawner.h"

#include "platform/time.h"

namespace fps {

void Spawner::on_frame() {
  // Frozen time releases nothing, even with the countdown run out: a paused arcade stays
  // as it stands.
  if (time_scale() <= 0) return;
  if (timebtwspawn <= 0) {
    if (Planets) instantiate(Planets, transform().position(), Quat::identity());
    timebtwspawn = startTimebtwspawn;
    // The interval just used decides, so it may end below minTime by less than one step.
    if (timebtwspawn > minTime) startTimebtwspawn -= decreaseTime;
  } else {
    timebtwspawn -= delta_time();
  }
}

}  // namespace fps

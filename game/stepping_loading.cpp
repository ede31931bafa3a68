#include "game/stepping_loading.h"

#include <cmath>

#include "platform/time.h"

namespace fps {

void simplerotate::on_frame() {
  currentvalue += delta_time() * rotateSpeed;
  // Five steps make a turn, so only the step within the turn matters; taking it modulo 5
  // keeps the conversion defined however long the indicator has been running.
  const float step = std::fmod(std::trunc(currentvalue), 5.0f);
  transform().set_rotation(Quat::euler(0, 0, -kStepDegrees * step));
}

}  // namespace fps

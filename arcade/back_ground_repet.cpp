#include "arcade/back_ground_repet.h"

#include "platform/time.h"

namespace fps {

void BackGroundRepet::on_frame() {
  // Down along the tile's own axis, so a turned tile scrolls the way it faces.
  transform().translate(Vec3{0, -speed * delta_time(), 0}, Transform::Space::Self);
  const Vec3 at = transform().position();
  if (at.y <= endY) transform().set_position(Vec3{at.x, startY, 0});
}

}  // namespace fps

// The camera of platform/physics.h: rays through screen points and the way back.

#include "platform/physics.h"
#include "runtime/physics_world.h"

namespace fps {

Ray Camera::screen_point_to_ray(ScreenPoint) const { return {transform().position(), transform().forward()}; }
std::optional<ScreenPoint> Camera::world_to_screen_point(Vec3) const { return std::nullopt; }
void Camera::on_enabled() { current_physics().add(*this); }
void Camera::on_disabled() { current_physics().remove(*this); }

}  // namespace fps

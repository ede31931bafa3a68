// The camera of platform/physics.h: rays through screen points and the way back, on the
// running runtime's screen.

#include <cmath>

#include "platform/physics.h"
#include "runtime/physics_world.h"
#include "runtime/ui_system.h"

namespace fps {
namespace {

// Converts between screen pixels and world space by way of -1..1 view coordinates, which the
// projection scales to camera space. The two conversions mirror each other, so a change to the
// scaling in one needs the same change in the other.
constexpr float kDegreesToRadians = 3.14159265358979f / 180;

struct View {
  float width;
  float height;
  float aspect;
};

// Read afresh on each conversion, so a changed screen size counts from the next call.
View screen_view() {
  const UiSystem& ui = current_ui();
  float w = static_cast<float>(ui.screen_width());
  float h = static_cast<float>(ui.screen_height());
  return {w, h, w / h};
}

}  // namespace

Ray Camera::screen_point_to_ray(ScreenPoint pixels) const {
  View view = screen_view();
  // -1..1 across the screen.
  float x = pixels.x / view.width * 2 - 1;
  float y = pixels.y / view.height * 2 - 1;
  Vec3 position = transform().position();
  Quat rotation = transform().rotation();
  if (projection == Projection::Orthographic) {
    Vec3 offset{x * orthographic_size * view.aspect, y * orthographic_size, near_clip};
    return {position + rotation * offset, rotation * Vec3::forward()};
  }
  float tan_half = std::tan(field_of_view * kDegreesToRadians / 2);
  // With a 90 degree field of view, aspect 2 and x = 0.5, this gives x = 0.5 * 1 * 2 = 1.
  Vec3 through{x * tan_half * view.aspect, y * tan_half, 1};  // on the plane 1 unit ahead
  // Scaled before normalizing: z is still 1, so the origin lands exactly on the near plane.
  return {position + rotation * (through * near_clip), (rotation * through).normalized()};
}

std::optional<ScreenPoint> Camera::world_to_screen_point(Vec3 world_point) const {
  View view = screen_view();
  Vec3 p = transform().rotation().inverse() * (world_point - transform().position());
  // Only depth is tested; points beside the view still return coordinates outside the screen.
  if (p.z < near_clip) return std::nullopt;
  float x;
  float y;
  if (projection == Projection::Orthographic) {
    x = p.x / (orthographic_size * view.aspect);
    y = p.y / orthographic_size;
  } else {
    float tan_half = std::tan(field_of_view * kDegreesToRadians / 2);
    x = p.x / (p.z * tan_half * view.aspect);
    y = p.y / (p.z * tan_half);
  }
  return ScreenPoint{(x + 1) / 2 * view.width, (y + 1) / 2 * view.height};
}

void Camera::on_enabled() { current_physics().add(*this); }
void Camera::on_disabled() { current_physics().remove(*this); }

}  // namespace fps

#include "platform/math.h"

#include <algorithm>
#include <numbers>

namespace fps {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

Quat normalized(Quat q) {
  float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len < 1e-12f) return Quat::identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

float wrap_degrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

}  // namespace

Vec3 Vec3::normalized() const {
  float len = length();
  if (len < 1e-6f) return zero();
  return *this / len;
}

Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  Vec3 delta = to - from;
  float dist = delta.length();
  if (dist <= max_step || dist < 1e-9f) return to;
  return from + delta / dist * max_step;
}

Quat Quat::angle_axis(float degrees, Vec3 axis) {
  Vec3 unit = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quat Quat::euler(float x_degrees, float y_degrees, float z_degrees) {
  // Applied to a vector: z, then x, then y; so the product is y * x * z.
  return angle_axis(y_degrees, Vec3::up()) * angle_axis(x_degrees, Vec3::right()) *
         angle_axis(z_degrees, Vec3::forward());
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f == Vec3::zero()) return identity();
  Vec3 r = cross(up, f).normalized();
  if (r == Vec3::zero()) {
    // `up` is parallel to `forward`: any perpendicular right axis will do.
    r = cross(Vec3::forward(), f).normalized();
    if (r == Vec3::zero()) r = Vec3::right();
  }
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f, turned into a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return normalized(q);
}

Vec3 Quat::euler_angles() const {
  // Inverse of y * x * z: pitch from the forward axis' height, then yaw and roll.
  Vec3 f = *this * Vec3::forward();
  Vec3 u = *this * Vec3::up();
  Vec3 r = *this * Vec3::right();
  // atan2 keeps the pitch exact near the poles, where asin loses precision.
  float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
  float pitch = std::atan2(-f.y, horizontal);
  float yaw;
  float roll;
  if (horizontal > 1e-5f) {
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, u.y);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    yaw = std::atan2(-r.z, r.x);
    roll = 0;
  }
  return {wrap_degrees(pitch * kRadToDeg), wrap_degrees(yaw * kRadToDeg), wrap_degrees(roll * kRadToDeg)};
}

float angle_between(Quat a, Quat b) {
  float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

}  // namespace fps

#pragma once
// Vector math for positions, directions and rotations. The world is left-handed:
// +x right, +y up, +z forward. Angles are in degrees where a parameter says so.

#include <cmath>

namespace fps {

struct Vec2 {
  float x = 0;
  float y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  // The unit vector in this direction; zero for a (near) zero vector.
  Vec3 normalized() const;

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Moves `from` towards `to` by at most `max_step`, never past `to`.
Vec3 move_towards(Vec3 from, Vec3 to, float max_step);
// Whether two vectors are within `tolerance` of each other (per length of the difference).
inline bool near(Vec3 a, Vec3 b, float tolerance = 1e-4f) { return distance(a, b) <= tolerance; }

// A rotation as a unit quaternion.
struct Quat {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  // Rotation by `degrees` about `axis` (need not be unit length).
  static Quat angle_axis(float degrees, Vec3 axis);
  // Rotation from Euler angles in degrees: z first, then x, then y (roll, pitch, yaw).
  static Quat euler(float x_degrees, float y_degrees, float z_degrees);
  static Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
  // The rotation whose forward axis points along `forward` with `up` as near as possible to
  // its up axis; identity for a zero `forward`.
  static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

  Quat inverse() const { return {-x, -y, -z, w}; }
  // Euler angles in degrees, each in [0, 360), the inverse of euler().
  Vec3 euler_angles() const;

  // a after b: (a * b) * v == a * (b * v). Inline with the rotation below: transforms
  // through parent chains run these many times a frame.
  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Rotates v.
  friend Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
  }
};

// The angle in degrees between two rotations.
float angle_between(Quat a, Quat b);

}  // namespace fps

#include "render/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <epoxy/gl.h>

#include "platform/animation.h"
#include "platform/body_pose.h"
#include "platform/engine.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "render/scene_shaders.h"
#include "runtime/world.h"

namespace fps::render {
namespace {

constexpr Color kSky{0.47f, 0.62f, 0.82f, 1};
constexpr Color kSpace{0.04f, 0.05f, 0.12f, 1};
constexpr Color kNoCamera{0.07f, 0.08f, 0.11f, 1};
// The sky gradient; kSky is what it shows some 30 degrees above the horizon.
constexpr Color kZenith{0.27f, 0.45f, 0.76f, 1};
constexpr Color kHorizon{0.75f, 0.82f, 0.9f, 1};
constexpr Color kBelowHorizon{0.55f, 0.58f, 0.56f, 1};
constexpr Color kSun{0.78f, 0.74f, 0.66f, 1};
constexpr Color kSkyAmbient{0.42f, 0.47f, 0.56f, 1};
constexpr Color kGroundAmbient{0.3f, 0.28f, 0.24f, 1};
constexpr Color kSpaceAmbient{0.3f, 0.3f, 0.4f, 1};
constexpr float kFogDensity = 0.016f;  // per metre: a quarter of the way to the horizon at 34 m
constexpr Color kSkin{0.88f, 0.7f, 0.56f, 1};
constexpr Color kGun{0.12f, 0.12f, 0.14f, 1};
constexpr Color kVisor{0.08f, 0.09f, 0.12f, 1};
constexpr int kSlices = 14;  // around round shapes
constexpr int kStacks = 8;   // pole to pole of a sphere (split at the equator for capsules)

const Vec3 kLight = Vec3{-0.35f, -1.0f, 0.45f}.normalized();

// Row-major 4 x 4 product.
void multiply(const float a[16], const float b[16], float out[16]) {
  // The inputs are read while the result is written, so `out` must not be the same array as `a` or
  // `b`.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  }
}

// World to clip space, row-major. The camera looks along its +z with +y up; the view is
// right-handed (looking down -z), so the camera's right axis maps to the screen's right.
void view_projection(const Camera& camera, float aspect, float out[16]) {
  const Transform& t = camera.transform();
  const Vec3 e = t.position(), r = t.right(), u = t.up(), f = t.forward();
  const float view[16] = {r.x,  r.y,  r.z,  -dot(r, e), u.x, u.y, u.z, -dot(u, e),
                          -f.x, -f.y, -f.z, dot(f, e),  0,   0,   0,   1};
  const float n = std::max(camera.near_clip, 0.001f), fa = std::max(camera.far_clip, n + 0.01f);
  float projection[16] = {};
  if (camera.projection == Camera::Projection::Orthographic) {
    const float h = std::max(camera.orthographic_size, 0.001f), w = h * aspect;
    const float values[16] = {1 / w, 0, 0, 0, 0, 1 / h, 0, 0, 0, 0, -2 / (fa - n), -(fa + n) / (fa - n), 0, 0, 0, 1};
    std::copy(values, values + 16, projection);
  } else {
    const float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f) * std::numbers::pi_v<float> / 180;
    const float g = 1 / std::tan(fov / 2);
    const float values[16] = {g / aspect, 0, 0,  0, 0, g, 0, 0, 0, 0, (fa + n) / (n - fa), 2 * fa * n / (n - fa),
                              0,          0, -1, 0};
    std::copy(values, values + 16, projection);
  }
  multiply(projection, view, out);
}

bool is_named(const SceneObject& object, const char* name) { return object.name == name; }

// The lean back of an enemy's figure, in degrees, from its pose animator: a flinch leans
// it back and up again; a dead body's fall tips it over onto its back, its knees giving at
// once and the last of it slowing as it lands.
float pose_lean(const SceneObject& object) {
  if (is_named(object, "DeadEnemy")) {
    Ref<Animator> pose = object.get_component<Animator>();
    if (!pose || pose->current_state() != kFallPose) return 90;
    const float t = std::clamp(pose->state_time() / kFallSeconds, 0.0f, 1.0f);
    return 90 * t * (2 - t);
  }
  Ref<SceneObject> child = object.find_child(kPoseObjectName);
  Ref<Animator> pose = child ? child->get_component<Animator>() : Ref<Animator>();
  if (!pose || pose->current_state() != kFlinchPose) return 0;
  const float t = std::clamp(pose->state_time() / kFlinchSeconds, 0.0f, 1.0f);
  return 16 * std::sin(std::numbers::pi_v<float> * t);
}

}  // namespace

// The first match wins, and the tests on tags and names are mixed on purpose of order: an object
// with the enemy tag is red even if it is named "Wall". An unmatched object with a collider stays
// plain grey; one without is hidden. The trigger test at the end overrides the look chosen before
// it, so a trigger named "Floor" is hidden too.
ShapeLook look_of(const SceneObject& object, const Collider* collider) {
  ShapeLook look;
  look.color = {0.7f, 0.7f, 0.7f, 1};
  if (object.tag == "Player") {
    look.visible = false;  // the camera sits inside it
  } else if (object.tag == kEnemyTag) {
    look.color = {0.82f, 0.16f, 0.12f, 1};
  } else if (is_named(object, "Civilian")) {
    look.color = {0.2f, 0.5f, 0.92f, 1};
  } else if (object.tag == "box") {
    look.color = {0.78f, 0.56f, 0.22f, 1};
    look.surface = Surface::Crate;
  } else if (is_named(object, "Floor")) {
    look.color = {0.46f, 0.5f, 0.4f, 1};
    look.surface = Surface::Floor;
  } else if (is_named(object, "Wall")) {
    look.color = {0.72f, 0.68f, 0.61f, 1};
    look.surface = Surface::Wall;
  } else if (is_named(object, "Cover")) {
    look.color = {0.56f, 0.4f, 0.25f, 1};
    look.surface = Surface::Planks;
  } else if (is_named(object, "Bullet")) {
    look.color = {1, 0.9f, 0.35f, 1};
    look.unlit = true;
  } else if (is_named(object, "Planet")) {
    look.color = {0.35f, 0.8f, 0.55f, 1};
  } else if (is_named(object, "Target")) {
    look.color = {0.9f, 0.3f, 0.6f, 1};
  } else if (collider == nullptr) {
    look.visible = false;
  }
  // Other triggers (wake zones, mission zones, catch zones) are invisible.
  if (collider != nullptr && collider->is_trigger && !is_named(object, "Bullet") && !is_named(object, "Target")) {
    look.visible = false;
  }
  return look;
}

ScenePainter::ScenePainter()
    : program_(kShapeVertex, kShapeFragment),
      shadow_(kShapeVertex, kShadowFragment),
      sky_(kBackgroundVertex, kSkyFragment),
      space_(kBackgroundVertex, kSpaceFragment) {
  // glUniform calls act on the program in use. The surface patterns do not change, and a program
  // keeps its uniform values, so setting them once is enough.
  program_.use();
  for (int i = 0; i < kSurfaceCount; ++i) {
    const SurfacePattern& pattern = kSurfacePatterns[i];
    const std::string index = "[" + std::to_string(i) + "]";
    glUniform4fv(program_.uniform(("tiles" + index).c_str()), 1, pattern.tile);
    glUniform4fv(program_.uniform(("looks" + index).c_str()), 1, pattern.look);
  }
  // The core profile refuses to draw without a vertex array bound, even when no attribute is read.
  // The background uses this one.
  glGenVertexArrays(1, &empty_vao_);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A vertex is ten floats: position at float 0, normal at 3, colour at 6 and the surface index at
  // 9. push() and add_shadow() fill the fields in this order.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(6 * sizeof(float)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(9 * sizeof(float)));
  for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
}

ScenePainter::~ScenePainter() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteVertexArrays(1, &empty_vao_);
}

void ScenePainter::push(Vec3 p, Vec3 n, const ShapeLook& look) {
  if (look.unlit) n = Vec3::zero();
  vertices_.push_back(
      {p.x, p.y, p.z, n.x, n.y, n.z, look.color.r, look.color.g, look.color.b, static_cast<float>(look.surface)});
}

void ScenePainter::add_box(Vec3 centre, Quat rotation, Vec3 size, const ShapeLook& look) {
  const Vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  const float half[3] = {h.x, h.y, h.z};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      const Vec3 n = axes[axis] * sign;
      // Taking the next two axes in cyclic order makes a x b point along +axis for all three axes.
      // For the x axis they are y and z.
      const Vec3 a = axes[(axis + 1) % 3] * half[(axis + 1) % 3];
      const Vec3 b = axes[(axis + 2) % 3] * half[(axis + 2) % 3];
      const Vec3 c = n * half[axis];
      const Vec3 corners[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
      const Vec3 world_n = rotation * n;
      // Counter-clockwise seen from outside: a x b points along +axis, so the faces on
      // the minus side turn the other way.
      const int outward[6] = {0, 1, 2, 0, 2, 3}, inward[6] = {0, 2, 1, 0, 3, 2};
      for (int i : sign > 0 ? outward : inward) push(centre + rotation * corners[i], world_n, look);
    }
  }
}

// `height` is the full height including both caps, so twice the radius gives a sphere. `small`
// halves the slices and stacks for thin parts: a full capsule takes 9 bands * 14 slices * 6 = 756
// vertices, a small one 5 * 7 * 6 = 210.
void ScenePainter::add_capsule(Vec3 centre, Quat rotation, float radius, float height, const ShapeLook& look,
                               bool small) {
  const int slices = small ? kSlices / 2 : kSlices;
  const int stacks = small ? kStacks / 2 : kStacks;
  // Rings from the bottom pole to the top one; the two hemispheres sit `half` apart (0 for
  // a sphere), joined by the cylinder between the two equator rings.
  const float half = std::max(0.0f, height / 2 - radius);
  struct Ring {
    float y, r, ny, nr;
  };
  std::vector<Ring> rings;
  // Both loops include the equator, so its ring appears twice, once per hemisphere. At radius 0.4
  // and height 1.8, `half` is 0.5: the lower hemisphere runs from y = -0.9 to -0.5 and the upper
  // from 0.5 to 0.9. For a sphere the two rings coincide and the band between them has no area.
  for (int i = 0; i <= stacks / 2; ++i) {
    const float lat = -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * static_cast<float>(i) / stacks;
    rings.push_back({std::sin(lat) * radius - half, std::cos(lat) * radius, std::sin(lat), std::cos(lat)});
  }
  for (int i = stacks / 2; i <= stacks; ++i) {
    const float lat = -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * static_cast<float>(i) / stacks;
    rings.push_back({std::sin(lat) * radius + half, std::cos(lat) * radius, std::sin(lat), std::cos(lat)});
  }
  auto point = [&](const Ring& ring, int slice, Vec3& normal) {
    const float lon = 2 * std::numbers::pi_v<float> * static_cast<float>(slice) / slices;
    // The normal comes from the latitude alone, not from the ring's position, so it stays
    // horizontal along the cylinder and smooth where the caps begin.
    normal = rotation * Vec3{ring.nr * std::cos(lon), ring.ny, ring.nr * std::sin(lon)};
    return centre + rotation * Vec3{ring.r * std::cos(lon), ring.y, ring.r * std::sin(lon)};
  };
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int s = 0; s < slices; ++s) {
      Vec3 n[4];
      const Vec3 p[4] = {point(rings[i], s, n[0]), point(rings[i], s + 1, n[1]), point(rings[i + 1], s + 1, n[2]),
                         point(rings[i + 1], s, n[3])};
      const int order[6] = {0, 2, 1, 0, 3, 2};  // counter-clockwise seen from outside
      for (int k : order) push(p[k], n[k], look);
    }
  }
}

void ScenePainter::add_collider(const SceneObject& object, const Collider& collider) {
  const ShapeLook look = look_of(object, &collider);
  if (is_named(object, "BoxZone") && collider.world_shape().kind == ColliderShape::Kind::Box) {
    // The crate's target square: its zone stays invisible, its footprint is painted on the
    // floor under it, a glowing frame round a faint fill, so the player sees where to push.
    const Vec3 size = collider.world_shape().size;
    const Vec3 floor = collider.world_center() - Vec3{0, size.y / 2 - 0.02f, 0};
    const Quat rotation = object.transform.rotation();
    const ShapeLook frame{{1, 0.82f, 0.2f, 1}, true, true};
    const ShapeLook fill{{0.55f, 0.42f, 0.12f, 1}, true, false};
    add_box(floor, rotation, {size.x - 0.3f, 0.02f, size.z - 0.3f}, fill);
    const float band = 0.15f;
    for (float side : {-1.0f, 1.0f}) {
      add_box(floor + rotation * Vec3{side * (size.x - band) / 2, 0.01f, 0}, rotation, {band, 0.03f, size.z}, frame);
      add_box(floor + rotation * Vec3{0, 0.01f, side * (size.z - band) / 2}, rotation, {size.x, 0.03f, band}, frame);
    }
  }
  if (!look.visible) return;
  const ColliderShape shape = collider.world_shape();
  const Vec3 centre = collider.world_center();
  const Quat rotation = object.transform.rotation();
  switch (shape.kind) {
    case ColliderShape::Kind::Box: add_box(centre, rotation, shape.size, look); break;
    case ColliderShape::Kind::Box2D: add_box(centre, rotation, {shape.size.x, shape.size.y, 0.2f}, look); break;
    case ColliderShape::Kind::Sphere:
    case ColliderShape::Kind::Circle2D: add_capsule(centre, rotation, shape.radius, 2 * shape.radius, look); break;
    case ColliderShape::Kind::Capsule: {
      const float height = std::max(shape.height, 2 * shape.radius);
      const bool enemy = object.tag == kEnemyTag, civilian = is_named(object, "Civilian");
      if ((enemy || civilian) && !look.unlit) {
        add_figure(centre, rotation, shape.radius, height, look, enemy, enemy ? pose_lean(object) : 0);
      } else {
        add_capsule(centre, rotation, shape.radius, height, look);
      }
      break;
    }
  }
}

// The capsule's caps are centred on `from` and `to`, so the limb reaches one radius beyond each
// end, which rounds the joints and lets neighbouring parts overlap.
void ScenePainter::add_limb(Vec3 from, Vec3 to, float radius, const ShapeLook& look) {
  const Vec3 along = to - from;
  const float length = along.length();
  // Two equal ends have no direction, and the division below would be by zero.
  if (length < 1e-4f) return;
  const Vec3 d = along / length;
  // look_rotation needs an up vector that is not parallel to the direction. A nearly vertical
  // limb, such as a leg, therefore uses forward.
  const Vec3 up = std::abs(d.y) > 0.95f ? Vec3::forward() : Vec3::up();
  // Capsules stand along their y axis: turn y onto z, then z onto the limb.
  const Quat rotation = Quat::look_rotation(d, up) * Quat::angle_axis(90, Vec3::right());
  add_capsule((from + to) * 0.5f, rotation, radius, length + 2 * radius, look, true);
}

void ScenePainter::add_figure(Vec3 centre, Quat upright, float radius, float height, const ShapeLook& look, bool armed,
                              float lean) {
  // Proportions of the 1.8 m, 0.4 m body, all inside its capsule: legs to the hips, a
  // torso, a head; an enemy holds a gun at chest height pointing forward (towards its
  // muzzle 0.7 m ahead at 1.4 m, where the shots start) and wears a visor, so which way it
  // faces reads from afar. A civilian's arms hang at its sides.
  // A lean tips the whole figure back about its feet; lying (90) it rests on its back.
  const Quat rotation = upright * Quat::angle_axis(-lean, Vec3::right());
  const Vec3 feet = centre - upright * Vec3{0, height / 2, 0} + Vec3{0, 0.22f * radius / 0.4f * lean / 90, 0};
  const float w = radius / 0.4f, h = height / 1.8f;  // scale from the proportions below
  auto at = [&](float x, float y, float z) { return feet + rotation * Vec3{x * w, y * h, z * w}; };
  ShapeLook body = look;
  body.surface = Surface::Figure;
  ShapeLook legs = body;
  legs.color = {look.color.r * 0.35f + 0.05f, look.color.g * 0.35f + 0.05f, look.color.b * 0.35f + 0.06f, 1};
  for (float side : {-1.0f, 1.0f}) add_limb(at(0.12f * side, 0.84f, 0), at(0.13f * side, 0.12f, 0), 0.11f * w, legs);
  add_capsule(at(0, 1.13f, 0), rotation, 0.26f * w, 0.74f * h, body);
  ShapeLook skin = body;
  skin.color = kSkin;
  const float head = 0.16f * std::min(w, h);
  add_capsule(at(0, 1.62f, 0), rotation, head, 2 * head, skin);
  if (armed) {
    ShapeLook dark = body;
    dark.color = kVisor;
    add_box(at(0, 1.64f, 0.1f), rotation, {0.27f * w, 0.07f * h, 0.13f * w}, dark);
    for (float side : {-1.0f, 1.0f})
      add_limb(at(0.27f * side, 1.38f, 0), at(0.07f * side, 1.24f, 0.4f), 0.07f * w, body);
    dark.color = kGun;
    add_box(at(0, 1.28f, 0.48f), rotation, {0.09f * w, 0.14f * h, 0.66f * w}, dark);
  } else {
    for (float side : {-1.0f, 1.0f})
      add_limb(at(0.3f * side, 1.38f, 0), at(0.36f * side, 0.86f, 0.03f), 0.07f * w, body);
  }
  if (lean < 45) add_shadow(feet, radius * 1.4f);
}

// Adds a flat disc of 16 triangles at the height of `at`, level whatever the figure's rotation.
void ScenePainter::add_shadow(Vec3 at, float radius) {
  constexpr int kSegments = 16;
  constexpr float kLift = 0.015f;  // above the floor the feet stand on
  const Vec3 up = Vec3::up();
  auto vertex = [&](Vec3 p, float from_centre) {
    // Uses the solid shapes' vertex layout so that both fit in one buffer. The red slot carries
    // the distance from the centre instead of a colour, 0 in the middle and 1 at the rim, and
    // interpolation fills in the values between.
    shadows_.push_back({p.x, p.y + kLift, p.z, up.x, up.y, up.z, from_centre, 0, 0, 0});
  };
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
    const float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kSegments;
    vertex(at, 0);
    vertex(at + Vec3{std::cos(a0) * radius, 0, std::sin(a0) * radius}, 1);
    vertex(at + Vec3{std::cos(a1) * radius, 0, std::sin(a1) * radius}, 1);
  }
}

void ScenePainter::collect(const SceneObject& object) {
  if (!object.active_in_hierarchy()) return;
  if (object.tag == "Player" && !weapon_) {
    if (Ref<FpsWeapon> weapon = object.get_component<FpsWeapon>(); weapon && weapon->is_active_and_enabled()) {
      weapon_ = weapon;
    }
  }
  bool drawn = false;
  for (const Ref<Component>& component : object.components()) {
    auto* collider = dynamic_cast<const Collider*>(component.get());
    if (collider == nullptr || !collider->is_active_and_enabled()) continue;
    add_collider(object, *collider);
    drawn = true;
  }
  if (!drawn) {
    // Effects without a collider.
    const Vec3 at = object.transform.position();
    const Quat rotation = object.transform.rotation();
    if (is_named(object, "MuzzleFlash")) {
      add_capsule(at, rotation, 0.14f, 0.28f, {{1, 0.85f, 0.3f, 1}, true, true});
    } else if (is_named(object, "HitEffect")) {
      add_capsule(at, rotation, 0.08f, 0.16f, {{1, 0.6f, 0.2f, 1}, true, true});
    } else if (is_named(object, "PlanetBurst")) {
      add_capsule(at, rotation, 0.6f, 1.2f, {{1, 0.7f, 0.3f, 1}, true, true});
    } else if (is_named(object, "DeadEnemy")) {
      // The enemy's figure, darkened and its gun dropped, falling back from where it stood
      // (feet at `at`).
      const ShapeLook look{{0.55f, 0.12f, 0.09f, 1}, true, false};
      add_figure(at + Vec3{0, 0.9f, 0}, rotation, 0.4f, 1.8f, look, false, pose_lean(object));
    }
  }
  for (int i = 0; i < object.child_count(); ++i) {
    if (Ref<SceneObject> child = object.child(i)) collect(*child);
  }
}

void ScenePainter::add_gun(const Transform& eye, float recoil, bool flash) {
  // In the eye's axes (x right, y up, z along the look): a rifle held low on the right, its
  // barrel towards the crosshair. The kick of a shot pushes it back and tips its muzzle up,
  // about the grip, easing back as the recoil falls off.
  const float kick = recoil * recoil;
  const Quat aim = eye.rotation() * Quat::angle_axis(-7 * kick, Vec3::right());
  const Vec3 grip = eye.position() + eye.rotation() * Vec3{0.24f, -0.25f, 0.68f - 0.06f * kick};
  auto at = [&](float x, float y, float z) { return grip + aim * Vec3{x, y, z}; };
  const ShapeLook metal{{0.16f, 0.16f, 0.18f, 1}, true, false};
  const ShapeLook stock{{0.34f, 0.22f, 0.13f, 1}, true, false};
  const ShapeLook skin{kSkin, true, false};
  add_box(at(0, 0, 0), aim, {0.07f, 0.08f, 0.3f}, metal);                                                   // receiver
  add_box(at(0, 0.015f, 0.26f), aim, {0.035f, 0.035f, 0.24f}, metal);                                       // barrel
  add_box(at(0, 0.055f, 0.02f), aim, {0.02f, 0.03f, 0.05f}, metal);                                         // sight
  add_box(at(0, -0.08f, 0.07f), aim * Quat::angle_axis(12, Vec3::right()), {0.045f, 0.12f, 0.06f}, metal);  // magazine
  add_box(at(0, -0.075f, -0.09f), aim * Quat::angle_axis(-15, Vec3::right()), {0.05f, 0.11f, 0.05f}, stock);  // grip
  add_box(at(0.005f, -0.03f, -0.1f), aim, {0.075f, 0.07f, 0.09f}, skin);  // the hand round it
  add_box(at(0, -0.03f, 0.16f), aim, {0.065f, 0.05f, 0.08f}, skin);       // the other hand under the barrel
  if (flash) {
    // A star of light at the muzzle: a flame along the barrel and a flat burst across it.
    const Vec3 muzzle = at(0, 0.015f, 0.42f);
    const ShapeLook fire{{1, 0.85f, 0.35f, 1}, true, true};
    add_capsule(muzzle, aim * Quat::angle_axis(90, Vec3::right()), 0.035f, 0.2f, fire, true);
    add_capsule(muzzle, aim * Quat::angle_axis(45, Vec3::forward()), 0.02f, 0.16f, {{1, 0.95f, 0.7f, 1}, true, true},
                true);
    add_capsule(muzzle, aim * Quat::angle_axis(-45, Vec3::forward()), 0.02f, 0.16f, {{1, 0.95f, 0.7f, 1}, true, true},
                true);
  }
}

void ScenePainter::draw_background(const Camera& camera, float aspect) {
  const bool flat = camera.projection == Camera::Projection::Orthographic;
  const Transform& t = camera.transform();
  // The same clamp as in view_projection(); if the two differed, the sky would turn and zoom
  // differently from the shapes.
  const float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f) * std::numbers::pi_v<float> / 180;
  const float tan_half = std::tan(fov / 2);
  // The axes are scaled so that forward plus or minus right and up reaches the edges of the view.
  // At 60 degrees and 16:9, up has length 0.577 and right 1.026.
  const Vec3 r = t.right() * (tan_half * aspect), u = t.up() * tan_half, f = t.forward();
  const GlProgram& program = flat ? space_ : sky_;
  program.use();
  glUniform3f(program.uniform("camera_right"), r.x, r.y, r.z);
  glUniform3f(program.uniform("camera_up"), u.x, u.y, u.z);
  glUniform3f(program.uniform("camera_forward"), f.x, f.y, f.z);
  const Color zenith = flat ? kSpace : kZenith;
  const Color horizon = flat ? Color{kSpace.r * 1.6f, kSpace.g * 1.6f, kSpace.b * 1.5f, 1} : kHorizon;
  glUniform3f(program.uniform("zenith"), zenith.r, zenith.g, zenith.b);
  glUniform3f(program.uniform("horizon"), horizon.r, horizon.g, horizon.b);
  glUniform3f(program.uniform("below"), kBelowHorizon.r, kBelowHorizon.g, kBelowHorizon.b);
  glUniform1i(program.uniform("flat_view"), flat ? 1 : 0);
  glUniform2i(program.uniform("grid"), kBackgroundColumns, kBackgroundRows);
  // The depth buffer is cleared to 1, and a fragment at exactly that depth passes here but would
  // fail GL_LESS. draw() sets GL_LESS again before the next frame's shapes.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(empty_vao_);  // the grid comes from the vertex index alone
  glDrawArrays(GL_TRIANGLES, 0, 6 * kBackgroundColumns * kBackgroundRows);
  glDepthMask(GL_TRUE);
}

bool ScenePainter::draw(const World& world, int width, int height, float aspect) {
  glViewport(0, 0, width, height);
  Ref<Camera> camera = scene_camera();
  Color clear = kNoCamera;
  if (camera) clear = camera->projection == Camera::Projection::Orthographic ? kSpace : kSky;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vertices_.clear();
  shadows_.clear();
  weapon_ = {};
  if (!camera) return false;
  for (const Ref<SceneObject>& root : world.roots()) {
    if (root) collect(*root);
  }
  const bool flat = camera->projection == Camera::Projection::Orthographic;
  glEnable(GL_DEPTH_TEST);
  // Shapes are closed and wound counter-clockwise seen from outside: their back faces
  // (half of what is rasterised) are dropped. Which way that is on screen depends on
  // whether the camera's axes are mirrored.
  const Transform& view = camera->transform();
  const bool mirrored = dot(view.right(), cross(view.up(), view.forward())) > 0;
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(mirrored ? GL_CW : GL_CCW);
  glDisable(GL_BLEND);
  float matrix[16];
  view_projection(*camera, aspect, matrix);
  const Vec3 eye = camera->transform().position();
  auto use_shapes = [&] {
    const Color ambient_above = flat ? kSpaceAmbient : kSkyAmbient;
    glDepthFunc(GL_LESS);
    program_.use();
    glUniformMatrix4fv(program_.uniform("view_projection"), 1, GL_TRUE, matrix);
    glUniform3f(program_.uniform("light_direction"), kLight.x, kLight.y, kLight.z);
    glUniform3f(program_.uniform("sun_colour"), kSun.r, kSun.g, kSun.b);
    glUniform3f(program_.uniform("sky_ambient"), ambient_above.r, ambient_above.g, ambient_above.b);
    glUniform3f(program_.uniform("ground_ambient"), kGroundAmbient.r, kGroundAmbient.g, kGroundAmbient.b);
    glUniform3f(program_.uniform("eye"), eye.x, eye.y, eye.z);
    glUniform3f(program_.uniform("fog_colour"), kHorizon.r, kHorizon.g, kHorizon.b);
    glUniform1f(program_.uniform("fog_density"), flat ? 0.0f : kFogDensity);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  };
  if (!vertices_.empty()) {
    use_shapes();
    const std::size_t solid = vertices_.size();
    vertices_.insert(vertices_.end(), shadows_.begin(), shadows_.end());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(solid));
    if (!shadows_.empty()) {
      // Over the floor without writing depth, pulled forward so they do not fight it.
      glDisable(GL_CULL_FACE);  // discs: one face
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1, -1);
      shadow_.use();
      glUniformMatrix4fv(shadow_.uniform("view_projection"), 1, GL_TRUE, matrix);
      glUniform3f(shadow_.uniform("eye"), eye.x, eye.y, eye.z);
      glUniform1f(shadow_.uniform("fog_density"), flat ? 0.0f : kFogDensity);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(solid), static_cast<GLsizei>(shadows_.size()));
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    vertices_.resize(solid);
  }
  glDisable(GL_CULL_FACE);
  draw_background(*camera, aspect);
  // The gun in the player's hands, when the view is the player's own and it may fire (alive,
  // its controls shown: not under a dialog or the objective): drawn last over a cleared
  // depth, so it never sinks into a wall the player stands against.
  Ref<FpsPlayer> holder =
      weapon_ ? (weapon_->player ? weapon_->player : weapon_->object().get_component<FpsPlayer>()) : Ref<FpsPlayer>();
  if (!flat && holder && holder->controls_enabled() && holder->camera && holder->camera.get() == &camera->object()) {
    const std::size_t world_vertices = vertices_.size();
    add_gun(camera->transform(), weapon_->recoil(), weapon_->muzzle_flash());
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    use_shapes();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((vertices_.size() - world_vertices) * sizeof(Vertex)),
                 vertices_.data() + world_vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() - world_vertices));
    glDisable(GL_CULL_FACE);
  }
  glDisable(GL_DEPTH_TEST);
  return true;
}

}  // namespace fps::render

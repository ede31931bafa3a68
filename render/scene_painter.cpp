#include "render/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <epoxy/gl.h>

#include "platform/engine.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "runtime/world.h"

namespace fps::render {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
uniform mat4 view_projection;
out vec3 v_normal;
out vec3 v_color;
void main() {
  gl_Position = view_projection * vec4(position, 1.0);
  v_normal = normal;
  v_color = color;
}
)";

// A zero normal marks a glowing (unlit) vertex.
const char* kFragment = R"(#version 330 core
in vec3 v_normal;
in vec3 v_color;
uniform vec3 light_direction;
uniform float ambient;
out vec4 colour;
void main() {
  float n = length(v_normal);
  if (n < 0.5) { colour = vec4(v_color, 1.0); return; }
  float diffuse = max(dot(v_normal / n, -light_direction), 0.0);
  colour = vec4(v_color * (ambient + (1.0 - ambient) * diffuse), 1.0);
}
)";

constexpr Color kSky{0.47f, 0.62f, 0.82f, 1};
constexpr Color kSpace{0.04f, 0.05f, 0.12f, 1};
constexpr Color kNoCamera{0.07f, 0.08f, 0.11f, 1};
constexpr float kAmbient = 0.38f;
constexpr int kSlices = 14;  // around round shapes
constexpr int kStacks = 8;   // pole to pole of a sphere (split at the equator for capsules)

const Vec3 kLight = Vec3{-0.35f, -1.0f, 0.45f}.normalized();

// Row-major 4 x 4 product.
void multiply(const float a[16], const float b[16], float out[16]) {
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
    const float values[16] = {g / aspect, 0, 0, 0, 0, g, 0, 0, 0, 0, (fa + n) / (n - fa), 2 * fa * n / (n - fa),
                              0, 0, -1, 0};
    std::copy(values, values + 16, projection);
  }
  multiply(projection, view, out);
}

bool is_named(const SceneObject& object, const char* name) { return object.name == name; }

}  // namespace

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
  } else if (is_named(object, "Floor")) {
    look.color = {0.42f, 0.46f, 0.38f, 1};
  } else if (is_named(object, "Wall")) {
    look.color = {0.66f, 0.63f, 0.57f, 1};
  } else if (is_named(object, "Cover")) {
    look.color = {0.5f, 0.37f, 0.24f, 1};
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

ScenePainter::ScenePainter() : program_(kVertex, kFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(6 * sizeof(float)));
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
}

ScenePainter::~ScenePainter() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void ScenePainter::push(Vec3 p, Vec3 n, const ShapeLook& look) {
  if (look.unlit) n = Vec3::zero();
  vertices_.push_back({p.x, p.y, p.z, n.x, n.y, n.z, look.color.r, look.color.g, look.color.b});
}

void ScenePainter::add_box(Vec3 centre, Quat rotation, Vec3 size, const ShapeLook& look) {
  const Vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  const float half[3] = {h.x, h.y, h.z};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      const Vec3 n = axes[axis] * sign;
      const Vec3 a = axes[(axis + 1) % 3] * half[(axis + 1) % 3];
      const Vec3 b = axes[(axis + 2) % 3] * half[(axis + 2) % 3];
      const Vec3 c = n * half[axis];
      const Vec3 corners[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
      const Vec3 world_n = rotation * n;
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int i : order) push(centre + rotation * corners[i], world_n, look);
    }
  }
}

void ScenePainter::add_capsule(Vec3 centre, Quat rotation, float radius, float height, const ShapeLook& look) {
  // Rings from the bottom pole to the top one; the two hemispheres sit `half` apart (0 for
  // a sphere), joined by the cylinder between the two equator rings.
  const float half = std::max(0.0f, height / 2 - radius);
  struct Ring {
    float y, r, ny, nr;
  };
  std::vector<Ring> rings;
  for (int i = 0; i <= kStacks / 2; ++i) {
    const float lat = -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * static_cast<float>(i) / kStacks;
    rings.push_back({std::sin(lat) * radius - half, std::cos(lat) * radius, std::sin(lat), std::cos(lat)});
  }
  for (int i = kStacks / 2; i <= kStacks; ++i) {
    const float lat = -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * static_cast<float>(i) / kStacks;
    rings.push_back({std::sin(lat) * radius + half, std::cos(lat) * radius, std::sin(lat), std::cos(lat)});
  }
  auto point = [&](const Ring& ring, int slice, Vec3& normal) {
    const float lon = 2 * std::numbers::pi_v<float> * static_cast<float>(slice) / kSlices;
    normal = rotation * Vec3{ring.nr * std::cos(lon), ring.ny, ring.nr * std::sin(lon)};
    return centre + rotation * Vec3{ring.r * std::cos(lon), ring.y, ring.r * std::sin(lon)};
  };
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int s = 0; s < kSlices; ++s) {
      Vec3 n[4];
      const Vec3 p[4] = {point(rings[i], s, n[0]), point(rings[i], s + 1, n[1]), point(rings[i + 1], s + 1, n[2]),
                         point(rings[i + 1], s, n[3])};
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int k : order) push(p[k], n[k], look);
    }
  }
}

void ScenePainter::add_collider(const SceneObject& object, const Collider& collider) {
  const ShapeLook look = look_of(object, &collider);
  if (!look.visible) return;
  const ColliderShape shape = collider.world_shape();
  const Vec3 centre = collider.world_center();
  const Quat rotation = object.transform.rotation();
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      add_box(centre, rotation, shape.size, look);
      break;
    case ColliderShape::Kind::Box2D:
      add_box(centre, rotation, {shape.size.x, shape.size.y, 0.2f}, look);
      break;
    case ColliderShape::Kind::Sphere:
    case ColliderShape::Kind::Circle2D:
      add_capsule(centre, rotation, shape.radius, 2 * shape.radius, look);
      break;
    case ColliderShape::Kind::Capsule:
      add_capsule(centre, rotation, shape.radius, std::max(shape.height, 2 * shape.radius), look);
      break;
  }
}

void ScenePainter::collect(const SceneObject& object) {
  if (!object.active_in_hierarchy()) return;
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
      add_box(at + Vec3{0, 0.15f, 0}, rotation, {0.8f, 0.3f, 1.8f}, {{0.45f, 0.08f, 0.06f, 1}, true, false});
    }
  }
  for (int i = 0; i < object.child_count(); ++i) {
    if (Ref<SceneObject> child = object.child(i)) collect(*child);
  }
}

bool ScenePainter::draw(const World& world, int width, int height, float aspect) {
  glViewport(0, 0, width, height);
  Ref<Camera> camera = scene_camera();
  Color clear = kNoCamera;
  if (camera) clear = camera->projection == Camera::Projection::Orthographic ? kSpace : kSky;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vertices_.clear();
  if (!camera) return false;
  for (const Ref<SceneObject>& root : world.roots()) {
    if (root) collect(*root);
  }
  if (vertices_.empty()) return true;
  float matrix[16];
  view_projection(*camera, aspect, matrix);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // shapes are closed and few: no winding rules to keep
  glDisable(GL_BLEND);
  program_.use();
  glUniformMatrix4fv(program_.uniform("view_projection"), 1, GL_TRUE, matrix);
  glUniform3f(program_.uniform("light_direction"), kLight.x, kLight.y, kLight.z);
  glUniform1f(program_.uniform("ambient"), kAmbient);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glDisable(GL_DEPTH_TEST);
  return true;
}

}  // namespace fps::render

#pragma once
// The 3D view: the live objects of the world seen through the scene camera, drawn from
// their colliders and transforms as simple lit shapes coloured by what they are (level
// geometry, enemies, civilians, the mission box, bullets), plus the few effects that have
// no collider (muzzle flashes, hit effects, dead bodies). Triggers are invisible, except
// the bullets and the arcade's target. One directional light with ambient. An orthographic
// camera (the arcade) gets the same treatment in 2D.
//
// The view has the runtime's screen shape (1280 x 720), stretched over the window like
// the UI, so a click lands where Camera::screen_point_to_ray says it does.

#include <vector>

#include "platform/math.h"
#include "platform/ui.h"
#include "render/gl_program.h"

namespace fps {
class Camera;
class Collider;
class SceneObject;
class World;
}  // namespace fps

namespace fps::render {

// What a shape is drawn like.
struct ShapeLook {
  Color color;
  bool visible = true;
  bool unlit = false;  // glows: bullets, flashes
};

// The look of a collider (or of an effect object, `collider` nullptr) on `object`.
ShapeLook look_of(const SceneObject& object, const Collider* collider);

class ScenePainter {
 public:
  ScenePainter();
  ~ScenePainter();
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  // Clears the window and draws the world through the scene camera. Returns whether there
  // was a camera (without one only the background is cleared).
  bool draw(const World& world, int width, int height, float aspect);
  // Triangles drawn in the last frame (for the benchmark).
  std::size_t triangles() const { return vertices_.size() / 3; }

 private:
  struct Vertex {
    float x, y, z, nx, ny, nz, r, g, b;
  };
  void collect(const SceneObject& object);
  void add_collider(const SceneObject& object, const Collider& collider);
  void add_box(Vec3 centre, Quat rotation, Vec3 size, const ShapeLook& look);
  void add_capsule(Vec3 centre, Quat rotation, float radius, float height, const ShapeLook& look);
  void push(Vec3 p, Vec3 n, const ShapeLook& look);

  GlProgram program_;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  std::vector<Vertex> vertices_;
};

}  // namespace fps::render

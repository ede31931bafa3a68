#pragma once
// The 3D view: the live objects of the world seen through the scene camera, drawn from
// their colliders and transforms as simple lit shapes coloured by what they are (level
// geometry, enemies, civilians, the mission box, bullets), plus the few effects that have
// no collider (muzzle flashes, hit effects, dead bodies). Triggers are invisible, except
// the bullets and the arcade's target. Characters are drawn as figures inside their
// capsules (body, head, and an enemy's gun), with a soft shadow at their feet; an enemy
// leans back as it flinches and its dead body falls, by their pose animators
// (combat/enemy_pose.h). The player's own gun is drawn in front of its camera, with the
// kick and the muzzle flash of each shot (FpsWeapon::recoil, FpsWeapon::muzzle_flash).
// Light: a sun, an ambient from the sky above and the ground below, and fog towards the
// horizon; the sky behind is a gradient. An orthographic camera (the arcade) gets the same
// shapes in 2D against a star field, without fog.
//
// The view has the runtime's screen shape (1280 x 720), stretched over the window like
// the UI, so a click lands where Camera::screen_point_to_ray says it does.

#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui.h"
#include "render/gl_program.h"
#include "render/scene_shaders.h"

namespace fps {
class Camera;
class Collider;
class FpsWeapon;
class SceneObject;
class World;
}  // namespace fps

namespace fps::render {

// What a shape is drawn like.
struct ShapeLook {
  Color color;
  bool visible = true;
  bool unlit = false;                // glows: bullets, flashes
  Surface surface = Surface::Plain;  // the pattern drawn on it (drawing only)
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
  std::size_t triangles() const { return (vertices_.size() + shadows_.size()) / 3; }

 private:
  struct Vertex {
    float x, y, z, nx, ny, nz, r, g, b, surface;
  };
  void collect(const SceneObject& object);
  void add_collider(const SceneObject& object, const Collider& collider);
  // A standing character in its capsule (feet at the bottom), facing the object's forward,
  // leaning back `lean` degrees about its feet (90: lying on its back).
  void add_figure(Vec3 centre, Quat upright, float radius, float height, const ShapeLook& look, bool armed,
                  float lean = 0);
  // A round limb between two points.
  void add_limb(Vec3 from, Vec3 to, float radius, const ShapeLook& look);
  void add_shadow(Vec3 at, float radius);
  void add_box(Vec3 centre, Quat rotation, Vec3 size, const ShapeLook& look);
  // `small` parts (limbs) get fewer segments.
  void add_capsule(Vec3 centre, Quat rotation, float radius, float height, const ShapeLook& look, bool small = false);
  void push(Vec3 p, Vec3 n, const ShapeLook& look);
  void draw_background(const Camera& camera, float aspect);
  // The player's gun seen from `eye` (the player's camera), kicked back by `recoil` (0..1),
  // with its muzzle flash when `flash`.
  void add_gun(const Transform& eye, float recoil, bool flash);

  GlProgram program_;
  GlProgram shadow_;
  GlProgram sky_;
  GlProgram space_;
  unsigned empty_vao_ = 0;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Vertex> shadows_;  // drawn blended after the solid shapes
  Ref<FpsWeapon> weapon_;        // the player's, found while collecting this frame
};

}  // namespace fps::render

// The arcade scene ("arcade", the last entry of the build list): a spawner sweeping along
// the top of the screen releases planets that drift down to the target; taps destroy them,
// a planet reaching the target logs "Gameover". Two background tiles scroll behind them.
// Everything lies in the x-y plane on the 2D physics, seen through an orthographic camera
// looking along +z; "Menu" goes back to the menu scene.

#include <cmath>

#include "app/scenes/scenes.h"
#include "app/scenes/ui_builder.h"
#include "arcade/back_ground_repet.h"
#include "arcade/planet_manager.h"
#include "arcade/spawner.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/time.h"

namespace fps::app {
namespace {

constexpr float kViewHalfHeight = 5;  // world units: the camera shows y from -5 to 5
constexpr float kTileHeight = 10;     // one background tile covers the view
constexpr float kSpawnY = 5.5f;       // just above the top of the view
constexpr float kSweepHalfWidth = 3;  // the spawner sweeps x from -3 to 3
constexpr float kSweepSpeed = 1.3f;   // world units per second of game time
constexpr float kEffectSeconds = 0.5f;

// Moves the spawner back and forth along the top, so planets come from all over.
class SpawnerSweep : public Component {
 protected:
  void on_frame() override {
    Vec3 at = transform().position();
    at.x += direction_ * kSweepSpeed * delta_time();
    if (std::fabs(at.x) >= kSweepHalfWidth) {
      at.x = at.x > 0 ? kSweepHalfWidth : -kSweepHalfWidth;
      direction_ = -direction_;
    }
    transform().set_position(at);
  }

 private:
  float direction_ = 1;
};

// The burst left by a tapped planet goes after a moment.
class BurstLifetime : public Component {
 protected:
  void on_created() override {
    invoke([this] { destroy(object().ref()); }, kEffectSeconds);
  }
};

Template planet_template(const Ref<SceneObject>& target) {
  return Template{
      "Planet", [target](SceneObject& root) {
        root.add_component<CircleCollider2D>()->radius = 0.5f;
        auto planet = root.add_component<PlanetManager>();
        planet->target = target;
        planet->distance = 1.5f;
        planet->effect = Template{"PlanetBurst", [](SceneObject& burst) { burst.add_component<BurstLifetime>(); }};
      }};
}

void build_arcade_scene() {
  auto camera_object = create_object("ArcadeCamera");
  camera_object->transform.local_position = Vec3{0, 0, -10};
  auto camera = camera_object->add_component<Camera>();
  camera->projection = Camera::Projection::Orthographic;
  camera->orthographic_size = kViewHalfHeight;

  for (int tile = 0; tile < 2; ++tile) {
    auto background = create_object("Background" + std::to_string(tile));
    background->transform.local_position = Vec3{0, kTileHeight * static_cast<float>(tile), 0};
    auto scroll = background->add_component<BackGroundRepet>();
    scroll->speed = 0.8f;
    scroll->startY = kTileHeight;
    scroll->endY = -kTileHeight;
  }

  auto target = create_object("Target");
  target->transform.local_position = Vec3{0, -4, 0};
  auto zone = target->add_component<CircleCollider2D>();
  zone->radius = 0.8f;
  zone->is_trigger = true;

  auto spawner_object = create_object("Spawner");
  spawner_object->transform.local_position = Vec3{0, kSpawnY, 0};
  auto spawner = spawner_object->add_component<Spawner>();
  spawner->Planets = planet_template(target);
  spawner->startTimebtwspawn = 2;
  spawner->decreaseTime = 0.1f;
  spawner->minTime = 0.65f;
  spawner_object->add_component<SpawnerSweep>();

  auto canvas = make_canvas("ArcadeCanvas", 1);
  make_text(canvas, "ArcadeTitle", {0, 225}, {600, 60}, "Tap the planets", 36);  // below the top banner
  make_button(canvas, "Menu", {-540, 310}, {180, 70}, "Menu", [] {
    set_time_scale(1);
    load_scene(0);
  });
}

}  // namespace

SceneEntry arcade_scene() { return SceneEntry{"arcade", build_arcade_scene}; }

}  // namespace fps::app

// `tap-object NAME` in a whole session: it taps the nearest object of that name that shows,
// even when a nearer one stands off the screen's edge.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/scenes/scene_list.h"
#include "app/session/data_folders.h"
#include "app/session/session.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "runtime/testing.h"

namespace fps::app {
namespace {

class TapCounter : public Component {
 public:
  int taps = 0;

 protected:
  void on_tap() override { ++taps; }
};

Ref<TapCounter> decoy(Vec3 position) {
  auto object = create_object("Decoy");
  object->transform.set_position(position);
  object->add_component<CircleCollider2D>()->radius = 0.5f;
  return object->add_component<TapCounter>();
}

TEST(TapObjectTest, TheNearestOneThatShowsIsTappedAndNoneShowingIsSaid) {
  TempFolder data;
  std::ostringstream log;
  SessionSetup setup;
  setup.data_dir = data.path();
  setup.assets_dir = default_assets_dir();
  Session session(setup, game_scenes(), log);
  session.run_frames(5);
  session.runtime().make_current();
  // A camera of its own in front of the menu's: ten units high, from z = -10.
  auto camera = create_object("TestCamera")->add_component<Camera>();
  camera->projection = Camera::Projection::Orthographic;
  camera->orthographic_size = 5;
  camera->depth = 100;
  camera->transform().set_position({0, 0, -10});
  Ref<TapCounter> above = decoy({0, 7, -9});  // 7 units from the camera, above the top edge
  Ref<TapCounter> shown = decoy({4, -4, 0});  // about 11.5 units away, in view
  session.run_frames(1);
  ASSERT_EQ(scene_camera(), camera);

  session.tap_object("Decoy");
  EXPECT_EQ(shown->taps, 1);
  EXPECT_EQ(above->taps, 0);
  EXPECT_EQ(log.str().find("is not on screen"), std::string::npos) << log.str();

  session.runtime().make_current();
  shown->object().set_active(false);
  session.tap_object("Decoy");
  EXPECT_EQ(above->taps, 0);
  EXPECT_NE(log.str().find("script: Decoy is not on screen"), std::string::npos);
}

}  // namespace
}  // namespace fps::app

// "msgscene": a plain message with one button back to the menu. The level manager's
// newscene() and the title's Play lead here.

#include "app/scenes/scenes.h"
#include "app/scenes/ui_builder.h"
#include "game/time_scale_markers.h"
#include "platform/scenes.h"

namespace fps::app {
namespace {

void build_message_scene() {
  // Entered from a frozen level as well: the marker lets time run again.
  create_object("SceneMarker")->add_component<sss>();
  auto canvas = make_canvas("MessageCanvas");
  auto page =
      make_panel(canvas, "MessagePanel", {0, 0}, {kReferenceWidth, kReferenceHeight}, Color{0.05f, 0.1f, 0.1f, 0.95f});
  make_text(page, "MessageTitle", {0, 180}, {900, 80}, "Well done, soldier!", 48);
  make_text(page, "MessageText", {0, 60}, {1000, 60}, "More missions are waiting in the menu.", 30);
  make_button(page, "Menu", {0, -140}, {320, 70}, "Main menu", [] { load_scene(0); });
}

}  // namespace

SceneEntry message_scene() { return SceneEntry{"msgscene", build_message_scene}; }

}  // namespace fps::app

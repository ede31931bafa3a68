#include "app/scenes/scene_list.h"

#include "app/scenes/native_builders.h"
#include "app/scenes/promo_builders.h"
#include "app/scenes/scenes.h"

namespace fps::app {

std::vector<SceneEntry> game_scenes() {
  // The menu is first: the app starts there, and in-level commands load index 0 to go
  // back to it and index 1 to replay. The title sits right before the message scene, so its
  // "Play" (the next index) leads on to a scene that offers the way into the menu. The house
  // card's scene is only ever loaded by name, on top of another. The arcade and the StartApp
  // banner screen come last: nothing reaches them by index (the menu's mode page loads the
  // arcade by name; the banner screen is entered with --scene and leaves for index 0).
  return {menu_scene(),   gameplay_scene(),         title_scene(), message_scene(), house_card_scene(),
          arcade_scene(), start_app_banners_scene()};
}

}  // namespace fps::app

#include "app/scene_list.h"

#include "app/scenes.h"

namespace fps::app {

std::vector<SceneEntry> game_scenes() {
  // The menu is first: the app starts there, and in-level commands load index 0 to go
  // back to it and index 1 to replay. The title sits right before the message scene, so its
  // "Play" (the next index) leads on to a scene that offers the way into the menu.
  // The arcade comes last: nothing reaches it by index, the menu's mode page loads it by name.
  return {menu_scene(), gameplay_scene(), title_scene(), message_scene(), arcade_scene()};
}

}  // namespace fps::app

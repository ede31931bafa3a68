#include "app/scene_list.h"

#include "app/ads_object.h"
#include "app/scenes.h"
#include "mediation/main_ads_manager_controller.h"

namespace fps::app {

std::vector<SceneEntry> game_scenes() {
  // The menu is first: the app starts there, and in-level commands load index 0 to go
  // back to it and index 1 to replay. The title sits right before the message scene, so its
  // "Play" (the next index) leads on to a scene that offers the way into the menu.
  // The arcade and the house card come last: nothing reaches them by index, the menu's mode
  // page loads the arcade by name and the mediation loads the card by name on top of the rest.
  return {menu_scene(), gameplay_scene(), title_scene(), message_scene(), arcade_scene(),
          SceneEntry{MainAdsManagerController::kHouseAdScene, build_house_card_placeholder}};
}

}  // namespace fps::app

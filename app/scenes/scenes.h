#pragma once
// The builders of the game's scenes, one per file (app/<name>_scene.cpp).

#include "app/scenes/scene_list.h"

namespace fps::app {

SceneEntry menu_scene();      // "menu"
SceneEntry gameplay_scene();  // "gameplay"
SceneEntry title_scene();     // "title"
SceneEntry message_scene();   // "msgscene"
SceneEntry arcade_scene();    // "arcade"

}  // namespace fps::app

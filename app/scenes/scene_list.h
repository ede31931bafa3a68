#pragma once
// The game's scenes in build order. Build index 0 is where the app starts.

#include <string>
#include <vector>

#include "runtime/world.h"

namespace fps::app {

struct SceneEntry {
  std::string name;
  SceneBuilder build;
};

// Index 0 "menu", 1 "gameplay", 2 "title", 3 "msgscene" (app/README.md says why), 4
// "FullScrenInstertitial" (the house card, loaded additively), 5 "arcade", 6 "StartAppBanners".
std::vector<SceneEntry> game_scenes();

}  // namespace fps::app

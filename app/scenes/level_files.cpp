#include "app/scenes/level_files.h"

#include <cstdio>

#include "platform/files.h"

namespace fps::app {

std::string level_file_name(LevelFamily family, int number) {
  char name[32];
  if (family == LevelFamily::Menu) {
    std::snprintf(name, sizeof name, "menu/level%02d.txt", number);
  } else {
    std::snprintf(name, sizeof name, "kills/level%d.txt", number);
  }
  return name;
}

std::string game_levels_dir() { return files().streaming_assets_path() + "/levels"; }

Result<EnemyKinds> load_enemy_kinds(const std::string& levels_dir) {
  Result<std::string> text = files().read_all_text(levels_dir + "/kinds.txt");
  if (!text) return Error{"kinds.txt: " + text.error()};
  return parse_enemy_kinds(text.value(), "kinds.txt");
}

Result<LevelData> load_level(const std::string& levels_dir, LevelFamily family, int number, const EnemyKinds& kinds) {
  const std::string name = level_file_name(family, number);
  Result<std::string> text = files().read_all_text(levels_dir + "/" + name);
  if (!text) return Error{name + ": " + text.error()};
  return parse_level(text.value(), name, family, kinds);
}

}  // namespace fps::app

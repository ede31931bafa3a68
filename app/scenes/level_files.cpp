#include "app/scenes/level_files.h"

#include <cstdio>
#include <map>

#include "platform/files.h"
#include "platform/process_static.h"

namespace fps::app {
namespace {

// Each file is read and parsed once per process, at the first gameplay scene: every later
// build of the scene (a level start, a restart, "Next") reuses what that one found, errors
// included.
struct ParsedLevelFiles {
  std::map<std::string, Result<EnemyKinds>> kinds;  // by levels folder
  std::map<std::string, Result<LevelData>> levels;  // by path
};
ProcessStatic<ParsedLevelFiles> parsed_level_files;

}  // namespace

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
  auto& known = parsed_level_files->kinds;
  if (auto it = known.find(levels_dir); it != known.end()) return it->second;
  Result<std::string> text = files().read_all_text(levels_dir + "/kinds.txt");
  Result<EnemyKinds> kinds =
      text ? parse_enemy_kinds(text.value(), "kinds.txt") : Result<EnemyKinds>(Error{"kinds.txt: " + text.error()});
  return known.emplace(levels_dir, std::move(kinds)).first->second;
}

// The kinds a level is parsed with are those of its folder, read once as well.
Result<LevelData> load_level(const std::string& levels_dir, LevelFamily family, int number, const EnemyKinds& kinds) {
  const std::string name = level_file_name(family, number);
  const std::string path = levels_dir + "/" + name;
  auto& known = parsed_level_files->levels;
  if (auto it = known.find(path); it != known.end()) return it->second;
  Result<std::string> text = files().read_all_text(path);
  Result<LevelData> level =
      text ? parse_level(text.value(), name, family, kinds) : Result<LevelData>(Error{name + ": " + text.error()});
  return known.emplace(path, std::move(level)).first->second;
}

}  // namespace fps::app

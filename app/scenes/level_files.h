#pragma once
// Where the level files are and reading them: <levels>/kinds.txt, <levels>/menu/levelNN.txt
// (GameManager's levels 1 to 18, two digits) and <levels>/kills/levelN.txt (MyGameManager's
// levels 0 to 9). The game reads them from the streaming assets folder's "levels".

#include <string>

#include "app/scenes/level_data.h"
#include "app/scenes/level_parser.h"
#include "platform/result.h"

namespace fps::app {

inline constexpr int kMenuLevelCount = 18;  // GameManager: 1..18
inline constexpr int kKillLevelCount = 10;  // MyGameManager: 0..9

// "menu/level07.txt", "kills/level3.txt".
std::string level_file_name(LevelFamily family, int number);
// The streaming assets folder's level folder.
std::string game_levels_dir();

// Through the runtime's files, once per process: later calls return what the first found.
Result<EnemyKinds> load_enemy_kinds(const std::string& levels_dir);
Result<LevelData> load_level(const std::string& levels_dir, LevelFamily family, int number, const EnemyKinds& kinds);

}  // namespace fps::app

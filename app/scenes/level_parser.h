#pragma once
// Reads the level files and the enemy kinds file (format: assets/levels/README.md).
// Every error names the file and, where one line is at fault, the line:
//   "kills/level3.txt line 12: enemy: no kind named \"ninja\""

#include <string>
#include <string_view>

#include "app/scenes/level_data.h"
#include "platform/result.h"

namespace fps::app {

// Which level manager plays a level, which decides what it may hold: menu levels are won
// by killing every enemy or by the box; kill-count levels by their number of kills, and
// hold no civilians or box (those report to the other manager).
enum class LevelFamily { Menu, Kills };

// `source` names the text in messages.
Result<EnemyKinds> parse_enemy_kinds(std::string_view text, const std::string& source);
Result<LevelData> parse_level(std::string_view text, const std::string& source, LevelFamily family,
                              const EnemyKinds& kinds);

}  // namespace fps::app

#pragma once
// The difficulty curve (assets/levels/curve.txt): per level, how quickly and how well its
// enemies shoot and how hard they hit. The level files give each level its enemies; the
// curve sets, for every enemy of a level, its reaction time and accuracy (combat/enemy_aim.h)
// and a factor on its kind's damage per hit. A level the curve leaves out keeps its kinds
// as they stand (no delay, every shot aimed, the kind's damage).
//
//   menu|kills LEVEL reaction S accuracy A damage F

#include <map>
#include <string>
#include <string_view>

#include "app/scenes/level_parser.h"
#include "platform/result.h"

namespace fps::app {

struct LevelThreat {
  float reaction = 0;  // game seconds of aim before the first shot
  float accuracy = 1;  // 0..1: share of shots aimed at the player
  float damage = 1;    // factor on the kind's damage per hit

  // The kind's damage through the factor: rounded, at least 1 (0 stays 0).
  int damage_of(int kind_damage) const;
};

struct DifficultyCurve {
  std::map<int, LevelThreat> menu;   // by level number, 1..18
  std::map<int, LevelThreat> kills;  // 0..9

  // The entry of a level, or nullptr when the curve has none.
  const LevelThreat* find(LevelFamily family, int number) const;
};

// Errors name the source and line: "curve.txt line 4: menu: accuracy must be from 0 to 1".
Result<DifficultyCurve> parse_difficulty_curve(std::string_view text, const std::string& source);
// <levels_dir>/curve.txt through the runtime's files.
Result<DifficultyCurve> load_difficulty_curve(const std::string& levels_dir);

}  // namespace fps::app

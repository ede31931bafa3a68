// The difficulty curve: its lines and errors, and the shipped curve rising over both sets
// of levels (the full measurement with players is bench/difficulty_bench.cpp).

#include "app/scenes/difficulty_curve.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/scenes/level_files.h"

namespace fps::app {
namespace {

// Reads from the source tree, not from a runtime's asset folder. A file that can't be opened gives
// an empty string and no error here, so the failure appears later, in the caller's checks.
std::string read_source(const std::string& name) {
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/levels/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DifficultyCurve, ReadsLevelsAndAppliesTheDamageFactor) {
  // The two lines give their fields in different orders, since each value is found by its name and
  // not by its place.
  Result<DifficultyCurve> curve = parse_difficulty_curve(
      "# c\nmenu 3 reaction 0.5 accuracy 0.75 damage 1.5\nkills 0 damage 2 accuracy 1 reaction 0\n", "c.txt");
  ASSERT_TRUE(curve.ok()) << curve.error();
  const LevelThreat* three = curve.value().find(LevelFamily::Menu, 3);
  ASSERT_NE(three, nullptr);
  // Exact comparison works for these floats because 0.5 and 0.75 have exact binary forms.
  EXPECT_EQ(three->reaction, 0.5f);
  EXPECT_EQ(three->accuracy, 0.75f);
  // 4 x 1.5 = 6. A weak factor can't round a hit away: 3 x 0.1 = 0.3 still comes out as 1, while a
  // base damage of 0 stays 0.
  EXPECT_EQ(three->damage_of(4), 6);
  EXPECT_EQ(three->damage_of(0), 0);
  EXPECT_EQ((LevelThreat{0, 1, 0.1f}.damage_of(3)), 1);  // a hit still hurts
  EXPECT_EQ(curve.value().find(LevelFamily::Menu, 4), nullptr);
  EXPECT_NE(curve.value().find(LevelFamily::Kills, 0), nullptr);
}

TEST(DifficultyCurve, ErrorsNameTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"menu 19 reaction 1 accuracy 1 damage 1\n", "c.txt line 1: menu: the level is a whole number from 1 to 18"},
      {"kills 10 reaction 1 accuracy 1 damage 1\n", "c.txt line 1: kills: the level is a whole number from 0 to 9"},
      {"menu 2 reaction 1 accuracy 1.5 damage 1\n", "c.txt line 1: menu: accuracy must be from 0 to 1"},
      {"menu 2 reaction -1 accuracy 1 damage 1\n", "c.txt line 1: menu: reaction must be from 0 to 10 seconds"},
      {"menu 2 reaction 1 accuracy 1\n", "c.txt line 1: menu: takes a level and reaction, accuracy and damage"},
      {"menu 2 reaction 1 accuracy 1 speed 1\n", "unknown field \"speed\""},
      {"menu 2 reaction 1 reaction 1 damage 1\n", "\"reaction\" given twice"},
      {"\nmenu 2 reaction 1 accuracy 1 damage x\n", "c.txt line 2: menu: damage must be a number, not \"x\""},
      {"menu 2 reaction 1 accuracy 1 damage 1\nmenu 2 reaction 1 accuracy 1 damage 1\n",
       "line 2: menu: level given twice"},
      {"boss 1\n", "c.txt line 1: boss: unknown line"},
  };
  for (const auto& [text, error] : cases) {
    Result<DifficultyCurve> curve = parse_difficulty_curve(text, "c.txt");
    ASSERT_FALSE(curve.ok()) << text;
    EXPECT_NE(curve.error().find(error), std::string::npos) << curve.error();
  }
}

// Over a family's levels in order: every level has an entry, and each level's enemies aim
// no slower, no worse and hit no softer than the one before, the last clearly more than
// the first.
void expect_rising(const std::map<int, LevelThreat>& levels, int first, int last) {
  // Both ends are included, so levels 1 to 18 need 18 entries. This is an ASSERT because at()
  // below throws for a level without an entry; it leaves this helper, and the caller goes on to
  // its next family.
  ASSERT_EQ(levels.size(), static_cast<std::size_t>(last - first + 1));
  for (int n = first + 1; n <= last; ++n) {
    SCOPED_TRACE(n);
    const LevelThreat& before = levels.at(n - 1);
    const LevelThreat& now = levels.at(n);
    // Equal neighbours pass, so the curve may stay flat for a while; it must not ease off.
    EXPECT_LE(now.reaction, before.reaction);
    EXPECT_GE(now.accuracy, before.accuracy);
    EXPECT_GE(now.damage, before.damage);
  }
  // Reaction is a time, so harder means smaller: 2 s at the first level needs 1 s or less at the
  // last. Since the parser caps accuracy at 1, doubling it means the first level can't start above
  // 0.5.
  EXPECT_LE(levels.at(last).reaction, levels.at(first).reaction * 0.5f);
  EXPECT_GE(levels.at(last).accuracy, levels.at(first).accuracy * 2);
  EXPECT_GE(levels.at(last).damage, levels.at(first).damage * 2);
}

TEST(DifficultyCurve, TheShippedCurveRisesOverBothSetsOfLevels) {
  Result<DifficultyCurve> curve = parse_difficulty_curve(read_source("curve.txt"), "curve.txt");
  ASSERT_TRUE(curve.ok()) << curve.error();
  // Menu levels are numbered from 1 and kill-count levels from 0, hence the different ends of the
  // two ranges.
  expect_rising(curve.value().menu, 1, kMenuLevelCount);
  expect_rising(curve.value().kills, 0, kKillLevelCount - 1);
}

}  // namespace
}  // namespace fps::app

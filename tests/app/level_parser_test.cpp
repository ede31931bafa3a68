// The level files: the format's lines and its errors, and every shipped level readable and
// winnable (its enemies, box and zone reachable on the navigation mesh from the start).

#include "app/scenes/level_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/scenes/level_files.h"
#include "platform/navigation.h"
#include "sim/testing.h"

namespace fps::app {
namespace {

// The grunt leaves out health and the tower leaves out most fields, so the defaults can be read
// off the results.
const char kKinds[] =
    "# kinds\n"
    "kind grunt pursuer range 7 speed 3 damage 4 bullet-speed 0.5 shot-cycle 1.2 fire-at 0.3 fire-at 0.9\n"
    "kind tower shooter range 15 health 30\n";

// Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. On failure
// it returns an empty set, so value() is not called on an error.
EnemyKinds kinds() {
  Result<EnemyKinds> read = parse_enemy_kinds(kKinds, "kinds.txt");
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? read.value() : EnemyKinds{};
}

TEST(LevelParser, ReadsKindsWithTheirDefaults) {
  EnemyKinds k = kinds();
  ASSERT_EQ(k.size(), 2u);
  const EnemyKind& grunt = k.at("grunt");
  EXPECT_EQ(grunt.behaviour, EnemyKind::Behaviour::Pursuer);
  EXPECT_EQ(grunt.range, 7);
  EXPECT_EQ(grunt.damage, 4);
  EXPECT_EQ(grunt.health, 40);
  // A repeated fire-at adds a time to the list, unlike other fields, where a repeat is an error. A
  // kind without one gets a single shot at 0.3.
  EXPECT_EQ(grunt.fire_at, (std::vector<float>{0.3f, 0.9f}));
  const EnemyKind& tower = k.at("tower");
  EXPECT_EQ(tower.behaviour, EnemyKind::Behaviour::Shooter);
  EXPECT_EQ(tower.health, 30);
  EXPECT_EQ(tower.fire_at, (std::vector<float>{0.3f}));
}

TEST(LevelParser, ReadsEveryLineOfAMenuLevel) {
  // Beside the fields, this covers the loose spacing the format allows: a leading tab, runs of
  // spaces, and comments both on their own line and after a statement. On the box line, the size
  // before "zone" is one number for the box; the size after it is the zone's three.
  const char text[] =
      "# a yard\n"
      "floor 0 -0.5 10 size 20 1 20\n"
      "wall 10.5 1.5 10 size 1 3 20   # east\n"
      "cover 2 0.6 8 size 2 1.2 1 yaw 45\n"
      "start 0 0 1 yaw 90\n"
      "enemy grunt 3 0 15 yaw 180\n"
      "\tenemy tower -3 0 18 wake 0 1 12 size 20 2 2\n"
      "civilian -5 0 4 goal -5 0 19 speed 0.5 distance 2\n"
      "box 0 0.5 5 size 1.5 zone 0 1 15 size 3 2 3\n"
      "objective   Push the crate into the square.\t # the rest is a comment\n";
  Result<LevelData> read = parse_level(text, "menu/level01.txt", LevelFamily::Menu, kinds());
  ASSERT_TRUE(read.ok()) << read.error();
  const LevelData& level = read.value();
  EXPECT_TRUE(near(level.start, Vec3{0, 0, 1}));
  EXPECT_EQ(level.start_yaw, 90);
  // The floor is stored as a box too, in file order, so it is entry 0 and the wall is entry 1. The
  // mission box is kept apart and is not counted here.
  ASSERT_EQ(level.boxes.size(), 3u);
  EXPECT_EQ(level.boxes[1].use, LevelBox::Use::Wall);
  EXPECT_EQ(level.boxes[2].use, LevelBox::Use::Cover);
  EXPECT_EQ(level.boxes[2].yaw, 45);
  EXPECT_EQ(level.boxes[2].line, 4);
  ASSERT_EQ(level.enemies.size(), 2u);
  // Without a "wake" field the optional stays empty, so later code has to test it before use.
  EXPECT_FALSE(level.enemies[0].wake_zone);
  ASSERT_TRUE(level.enemies[1].wake_zone);
  EXPECT_TRUE(near(level.enemies[1].wake_zone->size, Vec3{20, 2, 2}));
  ASSERT_EQ(level.civilians.size(), 1u);
  EXPECT_EQ(level.civilians[0].distance, 2);
  EXPECT_EQ(level.civilians[0].speed, 0.5f);
  ASSERT_TRUE(level.mission_box);
  EXPECT_EQ(level.mission_box->size, 1.5f);
  EXPECT_TRUE(near(level.mission_box->zone.center, Vec3{0, 1, 15}));
  EXPECT_FALSE(level.kills);
  // The comment is cut off first and the blanks at both ends are trimmed, including the tab before
  // the "#".
  EXPECT_EQ(level.objective, "Push the crate into the square.");
}

TEST(LevelParser, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  const std::string floor = "floor 0 -0.5 0 size 10 1 10\n";
  const std::string start = "start 0 0 0\n";
  const std::string grunt = "enemy grunt 0 0 5\n";
  struct Case {
    LevelFamily family;
    std::string text;
    // Part of the message is enough. Errors about the level as a whole, such as a missing floor,
    // name the file without a line. That is why "kills -1" fails on its own line, while "kills 0"
    // is refused against the enemy count with no line.
    std::string error;
  };
  // The span is taken over the boxes' outer edges. With a floor from -5 to 5 and a wall whose far
  // side is at 4000.5, x spans 4005.5. In the yaw case the 200 x 40 floor turns to 40 x 200, so z
  // runs from -100 to the wall's edge at 150.5, which is 250.5 and just over the limit. Ignoring
  // the yaw would give 170.5 and let the level through.
  const std::vector<Case> cases = {
      {LevelFamily::Menu, floor + start + "enemy ninja 0 0 5\n", "lvl.txt line 3: enemy: no kind named \"ninja\""},
      {LevelFamily::Menu, floor + "start 0 0\n", "lvl.txt line 2: start: needs a position (three numbers)"},
      {LevelFamily::Menu, floor + "start 0 zero 0\n" + grunt,
       "lvl.txt line 2: start: a position (three numbers) must be a number, not \"zero\""},
      {LevelFamily::Menu, "floor 0 0 0 size 1 0 1\n", "lvl.txt line 1: floor: a size must be above 0"},
      {LevelFamily::Menu, "floor 0 0 0 10 1 10\n", "lvl.txt line 1: floor: needs \"size\", not \"10\""},
      {LevelFamily::Menu, floor + "start 0 0 0 pitch 3\n",
       "lvl.txt line 2: start: unknown field \"pitch\" (it takes yaw)"},
      {LevelFamily::Menu, floor + start + "start 1 0 0\n", "lvl.txt line 3: start: a level has one start"},
      {LevelFamily::Menu, floor + start + "teleport 1 2 3\n", "lvl.txt line 3: teleport: unknown line"},
      {LevelFamily::Menu, floor + start + grunt + "kills 1\n", "lvl.txt line 4: kills: menu levels are won by"},
      {LevelFamily::Menu, floor + start + "box 0 0.5 2\n", "lvl.txt line 3: box: needs a zone"},
      {LevelFamily::Menu, floor + start + grunt + "civilian 0 0 0 goal 0 0 1 distance 2\n",
       "lvl.txt line 4: civilian: starts within its arrival distance of the goal"},
      {LevelFamily::Menu, floor + start + "enemy grunt 0 0 5 yaw 1 yaw 2\n",
       "lvl.txt line 3: enemy: \"yaw\" given twice"},
      {LevelFamily::Menu, floor + start, "lvl.txt: nothing wins the level"},
      {LevelFamily::Menu, start + grunt, "lvl.txt: no floor"},
      {LevelFamily::Menu, floor + grunt, "lvl.txt: no start"},
      {LevelFamily::Kills, floor + start + grunt, "lvl.txt: no kills line"},
      {LevelFamily::Kills, floor + start + grunt + "kills 2\n",
       "lvl.txt: kills must be from 1 to the number of enemies (1)"},
      {LevelFamily::Kills, floor + start + grunt + "kills 0\n", "lvl.txt: kills must be from 1"},
      {LevelFamily::Kills, floor + start + grunt + "kills -1\n",
       "lvl.txt line 4: kills: a number of kills must be a whole number"},
      {LevelFamily::Kills, floor + start + grunt + "box 0 0.5 2 zone 0 1 5 size 2 2 2\n",
       "lvl.txt line 4: box: kill-count levels hold no box"},
      {LevelFamily::Kills, floor + start + grunt + "civilian 0 0 1 goal 0 0 9\n",
       "lvl.txt line 4: civilian: kill-count levels hold no civilians"},
      {LevelFamily::Menu, floor + "start 0 0 1e9\n" + grunt, "must be a number, not \"1e9\""},
      // Geometry its navigation mesh could not hold (a huge floor, a wall far away).
      {LevelFamily::Menu, "floor 0 -0.5 0 size 10000 1 10000\n" + start + grunt,
       "lvl.txt: the level spans 10000 x 1 x 10000 units, more than 250 across"},
      {LevelFamily::Menu, floor + "wall 4000 1 0 size 1 2 1\n" + start + grunt,
       "lvl.txt: the level spans 4005.5 x 3 x 10 units, more than 250 across"},
      {LevelFamily::Menu, "floor 0 -0.5 0 size 200 1 40 yaw 90\nwall 0 1 150 size 1 2 1\n" + start + grunt,
       "lvl.txt: the level spans 40 x 3 x 250.5 units, more than 250 across"},  // turned by its yaw
      {LevelFamily::Menu, floor + start + grunt + "objective # none\n",
       "lvl.txt line 4: objective: needs the objective's text"},
      {LevelFamily::Menu, floor + start + grunt + "objective Win.\nobjective Again.\n",
       "lvl.txt line 5: objective: given twice"},
  };
  const EnemyKinds k = kinds();
  for (const Case& c : cases) {
    Result<LevelData> read = parse_level(c.text, "lvl.txt", c.family, k);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error() << "\n  wanted: " << c.error;
  }
}

TEST(LevelParser, KindErrorsNameTheLine) {
  // The limits differ by field: health must be above 0, while a range of 0 is allowed. A fire-at
  // of 1.5 is a valid number but falls outside a shot cycle of 1, so that check needs both fields
  // read.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"kind a walker\n", "k.txt line 1: kind: the behaviour is pursuer or shooter, not \"walker\""},
      {"kind a pursuer\nkind a shooter\n", "k.txt line 2: kind: \"a\" is defined twice"},
      {"kind a pursuer shot-cycle 1 fire-at 1.5\n", "k.txt line 1: kind: fire-at must lie within the shot cycle"},
      {"kind a pursuer health 0\n", "k.txt line 1: kind: health must be above 0"},
      {"kind a pursuer range -2\n", "k.txt line 1: kind: range must not be below 0"},
      {"floor 0 0 0 size 1 1 1\n", "k.txt line 1: floor: this file holds kind lines only"},
      {"# nothing\n", "k.txt: no kinds"},
  };
  for (const auto& [text, error] : cases) {
    Result<EnemyKinds> read = parse_enemy_kinds(text, "k.txt");
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_NE(read.error().find(error), std::string::npos) << read.error();
  }
}

// --- the shipped levels

std::string read_source(const std::string& name) {
  // A file that can't be opened reads as empty text, so a missing level shows up as a parse error
  // in the test that asked for it.
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/levels/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<NavBox> nav_boxes(const LevelData& level) {
  std::vector<NavBox> boxes;
  // Floors, walls and cover all go into the mesh, turned by their yaw about the vertical axis. The
  // mission box is not among them, so paths run through the place where it stands.
  for (const LevelBox& box : level.boxes) boxes.push_back(NavBox{box.center, box.size, Quat::euler(0, box.yaw, 0)});
  return boxes;
}

// A path on the mesh that ends within `reach` of the goal.
bool reachable(Vec3 from, Vec3 to, float reach) {
  NavPath path = find_path(from, to);
  // The goal is moved to the height of the path's end, so just the distance along the ground
  // counts: a zone centre 1 above the floor is not held against it. The empty check must come
  // first, because back() needs at least one corner. A path that stops short still passes if it
  // ends within reach.
  return !path.corners.empty() && distance(path.corners.back(), Vec3{to.x, path.corners.back().y, to.z}) <= reach;
}

void expect_winnable(const LevelData& level, const EnemyKinds& kinds, LevelFamily family) {
  SCOPED_TRACE(level.source);
  // Must come before the path checks: find_path is given no mesh and works on the one built here,
  // so each level replaces the mesh of the level before it.
  Result<NavMeshInfo> mesh = build_navmesh(nav_boxes(level));
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  for (const LevelEnemy& enemy : level.enemies) {
    // Every enemy stands on the mesh where the player can walk up to it.
    EXPECT_TRUE(reachable(level.start, enemy.position, 1.0f)) << "enemy on line " << enemy.line;
    EXPECT_TRUE(kinds.contains(enemy.kind));
    if (enemy.wake_zone) {
      // The zone's centre is what must be reachable, with a wider margin than the enemy's own 1.0.
      EXPECT_TRUE(reachable(level.start, enemy.wake_zone->center, 1.5f)) << "wake zone on line " << enemy.line;
    }
  }
  if (level.mission_box) {
    const LevelMissionBox& box = *level.mission_box;
    EXPECT_TRUE(reachable(level.start, box.position, 1.0f));
    // Pushed straight from the start's side, the box runs along x = the start's x into its zone.
    EXPECT_NEAR(box.position.x, level.start.x, 0.5f);
    // A box pushed straight ahead keeps its x, so it must already be within half the zone's width
    // of the zone's centre: for a zone 3 wide, at most 1.5 to either side.
    EXPECT_NEAR(box.zone.center.x, box.position.x, box.zone.size.x / 2);
    NavPath lane = find_path(box.position, box.zone.center);
    // Stricter than reachable(): the path must go the whole way, as a lane that ends near the zone
    // would leave the box outside it.
    EXPECT_TRUE(lane.complete);
  }
  for (const LevelCivilian& civilian : level.civilians) {
    // Time enough to clear the level or catch up with it.
    const float seconds = (distance(civilian.position, civilian.goal) - static_cast<float>(civilian.distance)) /
                          std::max(civilian.speed, 1e-3f);
    // The time is the straight distance, less the arrival distance, over the speed. From z 4 to z
    // 19 at speed 0.5 with distance 2 it is (15 - 2) / 0.5 = 26 s, too short for a shipped level.
    // The lower bound on speed avoids dividing by zero for a civilian who stands still.
    EXPECT_GE(seconds, 30.0f) << "civilian on line " << civilian.line;
    EXPECT_TRUE(reachable(level.start, civilian.position, 1.5f));
  }
  // The player is told what wins it, in words that name it.
  EXPECT_FALSE(level.objective.empty());
  if (level.mission_box) {
    // The objective must say "crate", although the level file's own word for it is "box"; a
    // civilian is likewise called a "runaway".
    EXPECT_NE(level.objective.find("crate"), std::string::npos) << level.objective;
  }
  if (!level.civilians.empty()) {
    EXPECT_NE(level.objective.find("runaway"), std::string::npos) << level.objective;
  }
  if (family == LevelFamily::Kills) {
    // An ASSERT, since the count is dereferenced just below; it ends the checks of this level and
    // the caller goes on.
    ASSERT_TRUE(level.kills);
    // The space after the number matters: without it, "Kill 1" would also be found in "Kill 10
    // enemies".
    EXPECT_NE(level.objective.find("Kill " + std::to_string(*level.kills) + " "), std::string::npos) << level.objective;
    EXPECT_LE(*level.kills, static_cast<int>(level.enemies.size()));
  }
}

TEST(ShippedLevels, EveryLevelOfBothManagersReadsAndCanBeWon) {
  TestRuntime rt;  // the navigation mesh lives in a runtime
  Result<EnemyKinds> kinds = parse_enemy_kinds(read_source("kinds.txt"), "kinds.txt");
  ASSERT_TRUE(kinds.ok()) << kinds.error();
  // Holds the count of the last level without a box. With 4 enemies, then a box level with 2, then
  // 5, the 5 is compared with 4. Starting at 0 lets the first level pass.
  std::size_t previous_enemies = 0;
  for (int number = 1; number <= kMenuLevelCount; ++number) {
    const std::string name = level_file_name(LevelFamily::Menu, number);
    Result<LevelData> level = parse_level(read_source(name), name, LevelFamily::Menu, kinds.value());
    // A level that can't be read ends the whole test, while a level that reads but can't be won is
    // reported and the loop goes on.
    ASSERT_TRUE(level.ok()) << level.error();
    expect_winnable(level.value(), kinds.value(), LevelFamily::Menu);
    // Later levels are larger: never fewer enemies than the one before (box levels aside).
    if (!level.value().mission_box) {
      EXPECT_GE(level.value().enemies.size(), previous_enemies) << name;
      previous_enemies = level.value().enemies.size();
    }
  }
  // Kill-count levels start at 0, so the last number is one below the count. Their enemy numbers
  // are not compared from level to level.
  for (int number = 0; number < kKillLevelCount; ++number) {
    const std::string name = level_file_name(LevelFamily::Kills, number);
    Result<LevelData> level = parse_level(read_source(name), name, LevelFamily::Kills, kinds.value());
    ASSERT_TRUE(level.ok()) << level.error();
    expect_winnable(level.value(), kinds.value(), LevelFamily::Kills);
  }
}

}  // namespace
}  // namespace fps::app

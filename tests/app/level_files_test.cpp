// Reading the level files: once per process, whatever the number of gameplay scenes built.

#include "app/scenes/level_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/testing.h"

namespace fps::app {
namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(LevelFiles, AreReadOncePerProcessAndKeptWithTheirErrors) {
  TestRuntime rt;
  const std::filesystem::path levels = std::filesystem::path(rt.streaming_path()) / "levels";
  const std::filesystem::path source = std::filesystem::path(FPS_SOURCE_DIR) / "assets/levels";
  std::filesystem::create_directories(levels / "menu");
  std::filesystem::copy_file(source / "kinds.txt", levels / "kinds.txt");
  std::filesystem::copy_file(source / "menu/level01.txt", levels / "menu/level01.txt");

  Result<EnemyKinds> kinds = load_enemy_kinds(levels.string());
  ASSERT_TRUE(kinds) << kinds.error();
  Result<LevelData> first = load_level(levels.string(), LevelFamily::Menu, 1, kinds.value());
  ASSERT_TRUE(first) << first.error();
  Result<LevelData> missing = load_level(levels.string(), LevelFamily::Menu, 2, kinds.value());
  ASSERT_FALSE(missing);

  // What the first reads found stands for the rest of the process.
  std::filesystem::remove_all(levels);
  write(levels / "menu/level02.txt", "not a level\n");
  EXPECT_TRUE(load_enemy_kinds(levels.string()));
  Result<LevelData> again = load_level(levels.string(), LevelFamily::Menu, 1, kinds.value());
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value().enemies.size(), first.value().enemies.size());
  Result<LevelData> still_missing = load_level(levels.string(), LevelFamily::Menu, 2, kinds.value());
  ASSERT_FALSE(still_missing);
  EXPECT_EQ(still_missing.error(), missing.error());

  // A new process reads the folder as it is now.
  TestRuntimeOptions same_folders;
  same_folders.streaming_assets_path = rt.streaming_path();
  TestRuntime next(same_folders);
  EXPECT_FALSE(load_enemy_kinds(levels.string()));
}

}  // namespace
}  // namespace fps::app

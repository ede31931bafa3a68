/*
 * Checks how command-line arguments become a GameOptions: the values that stand when nothing is
 * given, the two ways to spell an option, the platform names and the refusals. The parser takes
 * the arguments as a list of strings without the program's name and returns a Result holding
 * either the options or an error text. Most bad values are checked just for being refused, while
 * those of the screen size and safe area must give the exact message. No fixture is shared, so the
 * tests can run in any order.
 */
#include "app/session/game_options.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fps::app {
namespace {

TEST(GameOptionsTest, DefaultsWithoutArguments) {
  Result<GameOptions> parsed = parse_options({});
  ASSERT_TRUE(parsed.ok());
  const GameOptions& o = parsed.value();
  EXPECT_EQ(o.seed, 1u);
  EXPECT_EQ(o.platform, RuntimePlatform::Android);
  EXPECT_EQ(o.max_seconds, 600);
  EXPECT_FALSE(o.fresh);
  EXPECT_FALSE(o.help);
  // An empty string means the option was not given. It can't be confused with an empty value,
  // because "--log" with "" and a bare "--script=" are refused below.
  EXPECT_TRUE(o.script_file.empty() && o.data_dir.empty() && o.log_file.empty() && o.report_file.empty() &&
              o.scene.empty() && o.assets_dir.empty());
}

TEST(GameOptionsTest, EveryOptionInBothSpellings) {
  // The spellings are mixed in one list to show that the spaced form takes exactly one following
  // argument and leaves the next option alone.
  Result<GameOptions> parsed =
      parse_options({"--script", "s.txt", "--seed=42", "--data", "d", "--platform=ios", "--log", "l.txt",
                     "--report=r.json", "--max-seconds", "2.5", "--scene", "title", "--assets=a"});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const GameOptions& o = parsed.value();
  EXPECT_EQ(o.script_file, "s.txt");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.data_dir, "d");
  EXPECT_EQ(o.platform, RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(o.log_file, "l.txt");
  EXPECT_EQ(o.report_file, "r.json");
  EXPECT_EQ(o.max_seconds, 2.5);
  EXPECT_EQ(o.scene, "title");
  // The assets folder is joined to the working directory, while the data folder and the file names
  // above stay as typed.
  EXPECT_EQ(o.assets_dir, (std::filesystem::current_path() / "a").string());  // made absolute
}

TEST(GameOptionsTest, PlatformNames) {
  const std::vector<std::pair<std::string, RuntimePlatform>> names = {{"android", RuntimePlatform::Android},
                                                                      {"ios", RuntimePlatform::IPhonePlayer},
                                                                      {"windows", RuntimePlatform::WindowsPlayer},
                                                                      {"linux", RuntimePlatform::LinuxPlayer},
                                                                      {"osx", RuntimePlatform::OSXPlayer}};
  for (const auto& [name, platform] : names) EXPECT_EQ(platform_from_name(name), platform) << name;
  // Names match in lower case; an unknown name gives an empty optional, not a default platform.
  EXPECT_EQ(platform_from_name("Android"), std::nullopt);
}

TEST(GameOptionsTest, BadValuesAreRefused) {
  // A number must use up its whole text, so "12x" fails, and the time limit must be finite and
  // above 0. "--help" is a flag and takes no value, while "--data" at the end of the list lacks
  // the one it needs.
  const std::vector<std::vector<std::string>> cases = {
      {"--seed", "-1"},
      {"--seed", "12x"},
      {"--seed", ""},
      {"--max-seconds", "0"},
      {"--max-seconds", "inf"},
      {"--log", ""},
      {"--script="},
      {"--help=please"},
      {"--"},
      {"-x"},
      {"--data"},
  };
  for (const auto& args : cases) EXPECT_FALSE(parse_options(args).ok()) << args[0];
}

TEST(GameOptionsTest, ScreenSizeAndSafeArea) {
  Result<GameOptions> parsed = parse_options({"--size", "2340x1080", "--safe-area=132,0,0,63"});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().screen_width, 2340);
  EXPECT_EQ(parsed.value().screen_height, 1080);
  const SafeArea& safe = parsed.value().safe_area;
  // The order is left, top, right, bottom. Comparing them as one vector prints the whole set when
  // one differs.
  EXPECT_EQ(std::vector<int>({safe.left, safe.top, safe.right, safe.bottom}), std::vector<int>({132, 0, 0, 63}));
  const GameOptions defaults = parse_options({}).value();
  EXPECT_EQ(defaults.screen_width, 1280);
  EXPECT_EQ(defaults.screen_height, 720);

  // Each inset is checked alone first, then in pairs against the screen: 640 + 640 uses up the
  // default width of 1280, and 200 + 120 uses up a height of 320 given in the same arguments.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--size", "2340"}, "--size needs WxH in pixels, each from 320 to 8192, not \"2340\""},
      {{"--size", "2340x"}, "--size needs WxH in pixels, each from 320 to 8192, not \"2340x\""},
      {{"--size", "100x100"}, "--size needs WxH in pixels, each from 320 to 8192, not \"100x100\""},
      {{"--size", "1280x720x1"}, "--size needs WxH in pixels, each from 320 to 8192, not \"1280x720x1\""},
      {{"--size", "-1280x720"}, "--size needs WxH in pixels, each from 320 to 8192, not \"-1280x720\""},
      {{"--safe-area", "1,2,3"}, "--safe-area needs L,T,R,B in pixels from 0 to 8192, not \"1,2,3\""},
      {{"--safe-area", "1,2,3,-4"}, "--safe-area needs L,T,R,B in pixels from 0 to 8192, not \"1,2,3,-4\""},
      {{"--safe-area", "1,,3,4"}, "--safe-area needs L,T,R,B in pixels from 0 to 8192, not \"1,,3,4\""},
      {{"--safe-area", "640,0,640,0"}, "--safe-area leaves nothing of the 1280x720 screen"},
      {{"--size", "320x320", "--safe-area", "0,200,0,120"}, "--safe-area leaves nothing of the 320x320 screen"},
  };
  for (const auto& [args, error] : bad) {
    Result<GameOptions> refused = parse_options(args);
    // The value is printed as the second argument, so each case needs at least two.
    ASSERT_FALSE(refused.ok()) << args[1];
    EXPECT_EQ(refused.error(), error);
  }
}

}  // namespace
}  // namespace fps::app

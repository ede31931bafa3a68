// Every screen of the game at the phone and tablet sizes, each with a notch's safe area:
// sessions walk through the screens and list their rectangles ("dump-ui rects"), and each
// screen is checked for
// - an element off the screen, or a button under the safe area's insets;
// - buttons, texts and pictures that overlap where nothing meant them to;
// - game widgets under a declared ad slot (the banners, the AdMob medium rectangle, the
//   window's frame-rate counter), and ads on screen where no slot was declared.
// The table below is the list of screens and the ads each may carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/layout_check.h"

namespace fps::e2e {
namespace {

// --- the screens

struct Session {
  const char* name;
  std::vector<std::string> args;
  std::string script;  // a "dump-ui rects" for each screen, in order
  std::vector<Screen> screens;
};

const std::vector<Slot> kBanner = {Slot::TopBanner, Slot::FpsCounter};
const std::vector<Slot> kBannerAndRectangle = {Slot::TopBanner, Slot::Rectangle, Slot::FpsCounter};

// From the menu into level 1; the gameplay scene stands 5 s later, and its objective is read
// and closed.
const char kIntoLevel1[] = "tap Play\nwait 1\ntap Level1\nwait 6\nwait 3\ntap Okkobj\nwait 0.5\n";

const std::vector<Session>& sessions() {
  static const std::vector<Session> all = {
      {"menu",
       {},
       "wait 1.5\ndump-ui rects\n"
       "tap Play\nwait 1\ndump-ui rects\n"
       "tap Back\nwait 1\ntap Settings\nwait 1\ndump-ui rects\n"
       "tap CloseSettings\nwait 1\ntap Modes\nwait 1\ndump-ui rects\n"
       "tap mode1\nwait 1\ndump-ui rects\n"
       "tap Back1\nwait 1.5\ntap Quit\nwait 1\ndump-ui rects\n"
       "tap NO\nwait 1\ntap Play\nwait 1\ntap Level1\nwait 1.5\ndump-ui rects\n",
       {{"main page", "MainCanvas", kBannerAndRectangle, "MainNativePanel"},
        {"level page", "LevelPanel", kBanner},
        {"settings", "SettingsPanel", kBanner},
        {"modes", "ModePanel", kBanner},
        {"missions", "MissionPanel", kBanner},
        {"quit dialog", "QuitDialog", kBannerAndRectangle, "ExitNativePanel"},
        {"loading screen, the rectangle in place of the native ad", "LoadingScreen", kBannerAndRectangle,
         "LoadingNativePanel"}}},
      {"menu level",
       {},
       std::string(kIntoLevel1) + "dump-ui rects\n" + "tap Pause\nwait 1\ndump-ui rects\n" +
           "tap Resume\nwait 1\nmove 1 0 1\naim-at Enemy\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 0.2\nfire\n"
           "wait 1.5\ndump-ui rects\n",
       {{"level controls", "TouchControls", kBanner},
        {"pause", "PausePanel", kBanner},
        {"level complete", "LevelCompletePanel", kBanner}}},
      {"menu level lost",
       {},
       std::string(kIntoLevel1) + "move 1 0 1\nwait 230\ndump-ui rects\n",
       {{"level failed", "Failedpnl", kBanner}}},
      {"loading",
       {},
       "wait 1\ntap Play\nwait 1\ntap Level1\nwait 1.5\ndump-ui rects\n",
       {{"loading screen", "LoadingScreen", kBannerAndRectangle, "LoadingNativePanel"}}},
      {"kill count",
       {},
       "wait 1\ntap Modes\nwait 1\ntap KillCount\nwait 6.5\nwait 3\ntap Okkobj\nwait 0.5\ndump-ui rects\n"
       "tap Pausebtn\nwait 1\ndump-ui rects\n",
       {{"kill-count controls", "PlayPanal", kBanner}, {"kill-count pause", "PausePanal", kBanner}}},
      {"arcade",
       {},
       "wait 1\ntap Modes\nwait 1\ntap Arcade\nwait 3\ndump-ui rects\n",
       {{"arcade", "ArcadeCanvas", kBanner}}},
      {"title",
       {"--scene", "title"},
       "wait 2\ndump-ui rects\ntap Exit\nwait 1.2\ndump-ui rects\ntap ButtonNo\nwait 1.2\ntap Play\nwait 0.5\n"
       "dump-ui rects\n",
       {{"title", "TitlePanel", kBanner},
        {"title exit dialog", "ExitDialog", kBanner},
        {"title loading", "TitlePanel", kBanner}}},
      {"message", {"--scene", "msgscene"}, "wait 1\ndump-ui rects\n", {{"message", "MessagePanel", kBanner}}},
      {"banners",
       {"--scene", "StartAppBanners"},
       "wait 1.5\ndump-ui rects\n",
       {{"StartApp banners", "BannersCanvas", {Slot::TopBanner, Slot::BottomBanner, Slot::FpsCounter}}}},
  };
  return all;
}

class ScreenLayout : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ScreenLayout, EveryScreenKeepsItsButtonsOnScreenInsideTheSafeAreaAndClearOfEachOtherAndTheAds) {
  const ScreenSize& size = GetParam();
  const Layout layout(size);
  GameRunner runner;
  for (const Session& session : sessions()) {
    SCOPED_TRACE(session.name);
    std::vector<std::string> args = size_args(size);
    args.insert(args.begin(), "--fresh");
    args.insert(args.end(), session.args.begin(), session.args.end());
    // Full-screen ads would hold the game behind them: the banners, the rectangle and the
    // native panels are what these screens carry.
    GameRun run = runner.run(no_full_screen_ads() + session.script, args);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.lines_starting("script: no button").empty()) << run.lines_starting("script: no button")[0];
    const std::vector<std::vector<Element>> dumps = dumps_of(run);
    ASSERT_EQ(dumps.size(), session.screens.size());
    for (std::size_t i = 0; i < dumps.size(); ++i) {
      for (const std::string& problem : problems_of(session.screens[i], dumps[i], layout)) ADD_FAILURE() << problem;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

// The checks themselves, on a made-up screen: each kind of fault is found, and what is
// meant passes.
TEST(ScreenLayoutChecks, FindEachKindOfFault) {
  const ScreenSize size{"check", 1280, 720, 40, 0, 0, 0};
  const Layout layout(size);
  const Screen screen{"made up", "Page", {Slot::TopBanner}};
  const std::vector<Element> elements = {
      {"button", "Beneath", {0, 0, 100, 100}},  // under the dialog: not checked
      {"panel", "Page", {0, 0, 1280, 720}},
      {"button", "Play", {500, 300, 200, 60}},
      {"text", "Play label", {500, 300, 200, 60}},  // its own label: meant
      {"button", "Back", {10, 10, 100, 50}},        // under the notch
      {"button", "Far", {1250, 10, 100, 50}},       // off the right edge
      {"text", "Title", {400, 600, 400, 60}},       // under the top banner
      {"button", "Other", {650, 320, 100, 60}},     // over Play
      {"image", "MainNativePanel", {900, 100, 300, 300}},
      {"text", "MainNativePanelBody", {950, 150, 300, 30}},  // past its panel
      {"banner", "admob-bottom", {320, 0, 640, 100}},        // no slot declared
  };
  const std::vector<std::string> problems = problems_of(screen, elements, layout);
  const std::vector<std::string> expected_starts = {
      "made up: button Back 10 10 100 50 is under the safe area's insets",
      "made up: button Far 1250 10 100 50 leaves the screen",
      "made up: button Play 500 300 200 60 overlaps button Other",
      "made up: text Title 400 600 400 60 lies under the top banner",
      "made up: banner admob-bottom 320 0 640 100 is in no slot",
      "made up: text MainNativePanelBody 950 150 300 30 runs past its panel",
  };
  for (const std::string& start : expected_starts) {
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.starts_with(start);
    })) << start;
  }
  for (const std::string& p : problems) {
    EXPECT_EQ(p.find("Beneath"), std::string::npos) << p;
    EXPECT_EQ(p.find("overlaps text Play label"), std::string::npos) << p;
  }
}

}  // namespace
}  // namespace fps::e2e

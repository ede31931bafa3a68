// The HTML pages of the session report and of adconfig simulate, opened in a real browser
// (Debian's Chromium, headless): each renders to a screenshot with its charts in their
// colours, has no script, and asks for nothing from anywhere: not even a file of its own.
// The screenshots stay in <build>/report_screenshots. Without chromium the tests skip.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/headless_browser.h"

namespace fps::e2e {
namespace {

constexpr char kPlayedSession[] =
    "fill admob interstitial 0.5\n"
    "tap Play\nwait 1\ntap Level1\nwait 6\nclose-ad\nclose-ad\n"
    "move 1 0 1\naim-at Enemy\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 2\n"
    "tap Next\nwait 7\nclose-ad\n"
    "tap Pause\nwait 1\nclose-ad\ntap Resume\nwait 1\n"
    "move 1 0 2\nwait 60\n";

std::string screenshot_folder() {
  const std::string folder = std::string(FPS_BIN_DIR) + "/../report_screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

// How many pixels of the screenshot have the colour #rrggbb (exactly: SVG fills are flat).
int pixels_of(const std::string& png, int r, int g, int b) {
  std::ifstream in(png, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Texture picture;
  if (bytes.empty() || !load_image(picture, bytes).ok()) return -1;
  int n = 0;
  for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    n += picture.rgba[i] == r && picture.rgba[i + 1] == g && picture.rgba[i + 2] == b;
  }
  return n;
}

class ReportPageBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<std::string> chromium = HeadlessBrowser::find();
    if (!chromium) GTEST_SKIP() << "chromium is not on PATH (scripts/setup.sh installs Debian's chromium)";
    browser_.emplace(*chromium);
  }

  // The page in the browser: it loads, draws, has no script and asks for nothing.
  void expect_self_contained_page(const std::string& page, const std::string& shot) {
    const BrowserRun run = browser_->open(page, shot, 1280, 2200);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_NE(run.dom.find("<svg"), std::string::npos) << run.dom.substr(0, 300);
    EXPECT_EQ(run.dom.find("<script"), std::string::npos);
    EXPECT_TRUE(run.page_requests.empty()) << run.page_requests.front();
  }

  GameRunner runner_;
  std::optional<HeadlessBrowser> browser_;
};

TEST_F(ReportPageBrowserTest, TheSessionReportPageRendersWithItsChartsAndLoadsNothing) {
  const std::string page = runner_.folder() + "/report.html";
  const std::string script = runner_.folder() + "/played.txt";
  std::ofstream(script) << kPlayedSession;
  GameRun game = runner_.run_raw({"--fresh", "--script", script, "--log", runner_.folder() + "/log", "--report", page});
  ASSERT_EQ(game.exit_code, 0) << game.stderr_text;
  const std::string shot = screenshot_folder() + "/report.png";
  expect_self_contained_page(page, shot);
  // The waterfall's AdMob part (#0072B2) and what showed nothing (#BBBBBB) are drawn.
  EXPECT_GT(pixels_of(shot, 0x00, 0x72, 0xB2), 50);
  EXPECT_GT(pixels_of(shot, 0xBB, 0xBB, 0xBB), 50);
}

TEST_F(ReportPageBrowserTest, TheSimulatorPageRendersWithItsChartsAndLoadsNothing) {
  const std::string samples = std::string(FPS_SOURCE_DIR) + "/assets/config/";
  const std::string page = runner_.folder() + "/simulation.html";
  ASSERT_EQ(run_child({std::string(FPS_BIN_DIR) + "/adconfig", "simulate", "--plain", samples + "local.xml",
                       samples + "account.xml", samples + "global.xml", "--moments", "pause*6,fail*2,select,video*2",
                       "--house-ad", "cached", "--fill", "admob=0.5", "--html", page},
                      {{1, "/dev/null"}}),
            0);
  const std::string shot = screenshot_folder() + "/simulation.png";
  expect_self_contained_page(page, shot);
  EXPECT_GT(pixels_of(shot, 0x00, 0x72, 0xB2), 50);
}

// The check itself: a page that asks for a picture elsewhere is caught by the browser.
TEST_F(ReportPageBrowserTest, APageThatLoadsFromElsewhereIsCaught) {
  const std::string page = runner_.folder() + "/outside.html";
  std::ofstream(page) << "<!DOCTYPE html><html><body><p>x</p><img src=\"http://127.0.0.1:9/x.png\"></body></html>\n";
  const BrowserRun run = browser_->open(page, runner_.folder() + "/outside.png", 400, 300);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_EQ(run.page_requests.size(), 1u);
  EXPECT_EQ(run.page_requests[0], "http://127.0.0.1:9/x.png");
}

}  // namespace
}  // namespace fps::e2e

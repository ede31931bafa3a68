// fps-game in a window on a virtual display: scripted sessions take screenshots, and the
// pictures must show what the game holds (the menu's buttons, a level's floor and walls,
// an ad card over the level). Clicks pushed through SDL's event queue reach the buttons a
// script's tap presses. The screenshots stay in <build>/window_screenshots.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/image.h"
#include "tests/window/virtual_display.h"

namespace fps::window_test {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A screenshot read back: pixels from the top left, as the file holds them.
class Picture {
 public:
  explicit Picture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok_ = !bytes.empty() && load_image(texture_, bytes).ok();
  }
  bool ok() const { return ok_; }
  int width() const { return texture_.width; }
  int height() const { return texture_.height; }
  // The pixel at a point given in reference units (1280 x 720, from the bottom left).
  Rgb at(float x, float y) const {
    const int px = std::clamp(static_cast<int>(x / 1280 * static_cast<float>(width())), 0, width() - 1);
    const int py = std::clamp(static_cast<int>((1 - y / 720) * static_cast<float>(height())), 0, height() - 1);
    const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(px)) * 4;
    return {texture_.rgba[i], texture_.rgba[i + 1], texture_.rgba[i + 2]};
  }

 private:
  Texture texture_;
  bool ok_ = false;
};

::testing::AssertionResult near_colour(Rgb got, float r, float g, float b, int tolerance = 24) {
  const Rgb want{static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
                 static_cast<int>(std::lround(b * 255))};
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not near ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WindowSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display_.reset(); }
  void SetUp() override {
    if (!display_->ok()) GTEST_SKIP() << display_->why();
  }

  // Runs `script` in a window; returns the session log.
  std::string play(const std::string& name, const std::string& script, const std::vector<std::string>& more = {}) {
    const std::string folder = screenshot_folder();
    const std::string script_file = folder + "/" + name + ".txt";
    const std::string log_file = folder + "/" + name + ".log";
    std::ofstream(script_file) << script;
    std::vector<std::string> args = {"--fresh", "--script", script_file, "--log", log_file, "--report", report(name)};
    args.insert(args.end(), more.begin(), more.end());
    ProcessResult run = run_game(args, display_->name());
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    return read_text(log_file);
  }
  static std::string shot(const std::string& name) { return screenshot_folder() + "/" + name + ".png"; }
  static std::string report(const std::string& name) { return screenshot_folder() + "/" + name + ".json"; }

  static std::unique_ptr<VirtualDisplay> display_;
};

std::unique_ptr<VirtualDisplay> WindowSession::display_;

// Button and page colours of the menu (app/ui_builder.cpp, app/menu_scene.cpp).
constexpr float kButton[3] = {0.85f, 0.55f, 0.1f};
constexpr float kPage[3] = {0.08f, 0.1f, 0.16f};
// The sky behind a perspective camera (render/scene_painter.cpp).
constexpr float kSky[3] = {0.47f, 0.62f, 0.82f};

TEST_F(WindowSession, MenuShowsItsButtonsOnThePage) {
  play("menu", "wait 1\nscreenshot " + shot("menu") + "\n");
  Picture picture(shot("menu"));
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture.width(), 1280);
  EXPECT_EQ(picture.height(), 720);
  // Where "Play", "Settings", "Modes" and "Quit" stand (the menu's column), beside the label text.
  for (float y : {473.0f, 409.0f, 345.0f, 281.0f}) {
    EXPECT_TRUE(near_colour(picture.at(655, y), kButton[0], kButton[1], kButton[2])) << "button at y " << y;
  }
  EXPECT_TRUE(near_colour(picture.at(150, 400), kPage[0], kPage[1], kPage[2]));
  // The label of "Play" is white text on the button.
  int bright = 0;
  for (float x = 600; x < 680; x += 1) {
    const Rgb p = picture.at(x + 110, 473);
    bright += p.r > 230 && p.g > 230 && p.b > 230;
  }
  EXPECT_GT(bright, 3);
}

TEST_F(WindowSession, APhoneShapedWindowLaysTheMenuOutInsideItsSafeArea) {
  // 19.5:9 at 1170 x 540 (the virtual display is 1280 x 720) with a 66-pixel notch on the
  // left: the canvas is 1560 x 720 units at 0.75 pixels a unit, the safe area starts 88
  // units in, and "Play" stands 110 units right of the safe area's middle (824), 473 up.
  // A click at its centre is given in the reference space stretched over the window.
  const std::string log = play("phone", "wait 1\nscreenshot " + shot("phone") + "\ndump-ui rects\nclick 766 473\nwait 0.5\n",
                               {"--size", "1170x540", "--safe-area", "66,0,0,0"});
  Picture picture(shot("phone"));
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture.width(), 1170);
  EXPECT_EQ(picture.height(), 540);
  EXPECT_NE(log.find("ui: button Play 618 335 165 41"), std::string::npos) << log;
  // Inside "Play" beside its label (reference units over the picture), and the page left of it.
  EXPECT_TRUE(near_colour(picture.at(690, 473), kButton[0], kButton[1], kButton[2]));
  EXPECT_TRUE(near_colour(picture.at(150, 600), kPage[0], kPage[1], kPage[2]));
  EXPECT_NE(log.find("ui: pressed Play"), std::string::npos) << log;
}

TEST_F(WindowSession, ClicksThroughTheEventQueuePressTheButtonsTapsPress) {
  // The centre of "Play" (reference units), then of "Level1" on the level page.
  const std::string clicked = play("click", "wait 1\nclick 750 473\nwait 1\ndump-ui\n");
  const std::string tapped = play("tap", "wait 1\ntap Play\nwait 1\ndump-ui\n");
  EXPECT_NE(clicked.find("ui: pressed Play"), std::string::npos) << clicked;
  EXPECT_NE(tapped.find("ui: pressed Play"), std::string::npos);
  // Both reach the level page.
  EXPECT_NE(clicked.find("ui: button Level1"), std::string::npos);
  // A click on no button presses nothing.
  const std::string missed = play("miss", "wait 1\nclick 40 40\nwait 0.2\n");
  EXPECT_EQ(missed.find("ui: pressed"), std::string::npos) << missed;
}

TEST_F(WindowSession, LevelShowsTheAdCardThenFloorAndWalls) {
  const std::string log = play("level", "wait 1\ntap Play\nwait 1\ntap Level1\nwait 6\nscreenshot " + shot("ad_over_level") +
                                            "\nclick 1095 615\nwait 0.5\nclose-ad\nclose-ad\nwait 1\nscreenshot " + shot("level") + "\n");
  // The interstitial of the level selection is up when the level starts.
  ASSERT_NE(log.find("scene: load \"gameplay\" 1 single"), std::string::npos) << log;
  ASSERT_NE(log.find("interstitial on screen"), std::string::npos) << log;
  {
    Picture ad(shot("ad_over_level"));
    ASSERT_TRUE(ad.ok());
    EXPECT_TRUE(near_colour(ad.at(640, 250), 0.96f, 0.95f, 0.9f));   // the card
    EXPECT_TRUE(near_colour(ad.at(300, 600), 0.98f, 0.55f, 0.1f));   // its band with the network
    EXPECT_TRUE(near_colour(ad.at(1095, 640), 0.15f, 0.15f, 0.18f));  // the close button
    // Around the card, the level under a shade: darker than the open sky.
    const Rgb edge = ad.at(40, 700);
    EXPECT_LT(edge.b, 120);
    EXPECT_GT(edge.b, edge.r);
  }
  // The close button closed it through the exchange (the script closes any ad after it).
  EXPECT_NE(log.find("interstitial closed"), std::string::npos);
  Picture level(shot("level"));
  ASSERT_TRUE(level.ok());
  // Sky at the top left (the banner sits at the top middle).
  EXPECT_TRUE(near_colour(level.at(60, 700), kSky[0], kSky[1], kSky[2]));
  // The floor fills the bottom middle: lit green-grey, not sky.
  const Rgb floor = level.at(640, 60);
  EXPECT_GT(floor.g, floor.b);
  EXPECT_GE(floor.g + 8, floor.r);
  EXPECT_FALSE(near_colour(floor, kSky[0], kSky[1], kSky[2], 40));
  // A wall on the left at eye height: grey-brown, each channel close to the others.
  const Rgb wall = level.at(20, 330);
  EXPECT_LT(std::abs(wall.r - wall.b), 40);
  EXPECT_FALSE(near_colour(wall, kSky[0], kSky[1], kSky[2], 40));
  EXPECT_FALSE(near_colour(wall, kPage[0], kPage[1], kPage[2], 10));
}

// Without a display the same script runs headless: a screenshot is a logged no-op.
// The "player: at X Y Z yaw D pitch D health H" lines of a log, as (x, z, yaw, pitch).
std::vector<std::array<float, 4>> player_lines(const std::string& log) {
  std::vector<std::array<float, 4>> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("player: at ");
    if (at == std::string::npos) continue;
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, health = 0;
    if (std::sscanf(line.c_str() + at, "player: at %f %f %f yaw %f pitch %f health %f", &x, &y, &z, &yaw, &pitch,
                    &health) == 6) {
      out.push_back({x, z, yaw, pitch});
    }
  }
  return out;
}

TEST_F(WindowSession, ThreeFingersThroughSdlsTouchEventsWalkLookAndFireAtOnce) {
  // The stick's, the look pad's and the fire button's centres; the level's ad closed first
  // (while an ad is up the fingers are the ad's).
  const std::string log = play("touch", "wait 1\ntap Play\nwait 1\ntap Level1\nwait 6\nclose-ad\nclose-ad\nwait 0.5\n"
                                        "dump-player\ntouch-down 0 160 160\ntouch-down 1 940 300\ntouch-down 2 1160 140\n"
                                        "touch-move 0 160 270\ntouch-move 1 980 260\nwait 1\ndump-player\n"
                                        "touch-up 2\ntouch-up 0\ntouch-up 1\nwait 0.3\ndump-player\n");
  const std::vector<std::array<float, 4>> p = player_lines(log);
  ASSERT_EQ(p.size(), 3u) << log;
  EXPECT_NEAR(p[1][2] - p[0][2], 10, 0.5);   // the look pad turned 10 degrees right
  EXPECT_NEAR(p[1][3] - p[0][3], -10, 0.5);  // and 10 down
  EXPECT_GT(std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]), 1.5f);  // the stick walked
  EXPECT_LT(std::hypot(p[2][0] - p[1][0], p[2][1] - p[1][1]), 0.5f);  // and stopped when lifted
  EXPECT_EQ(log.find("script: no finger"), std::string::npos);
  // Held fire: about ten shots in that second, which a single tap cannot make.
  const std::string summary = read_text(report("touch"));
  const std::size_t at = summary.find("\"shots_fired\":");
  ASSERT_NE(at, std::string::npos) << summary;
  const int shots = std::atoi(summary.c_str() + at + std::string("\"shots_fired\":").size());
  EXPECT_GE(shots, 8);
  EXPECT_LE(shots, 13);
}

TEST(HeadlessSession, ScreenshotIsSkippedWithoutAWindow) {
  const std::string folder = screenshot_folder();
  const std::string script = folder + "/headless.txt";
  const std::string log_file = folder + "/headless.log";
  const std::string picture = folder + "/headless.png";
  std::filesystem::remove(picture);
  std::ofstream(script) << "frames 2\nscreenshot " << picture << "\nclick 750 473\nkey Escape\n";
  ProcessResult run = run_game({"--fresh", "--script", script, "--log", log_file}, "");
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::string log = read_text(log_file);
  EXPECT_NE(log.find("script: screenshot skipped: no window"), std::string::npos) << log;
  EXPECT_NE(log.find("script: key skipped: no window"), std::string::npos);
  // A headless click is a tap at that point.
  EXPECT_NE(log.find("ui: pressed Play"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(picture));
}

TEST(HeadlessSession, WindowCommandsAreCheckedBeforeTheFirstFrame) {
  const std::string folder = screenshot_folder();
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"screenshot shot.jpg", "script line 1: screenshot: needs a file name ending in .png"},
      {"click 1300 10", "script line 1: click: needs X Y in reference units"},
      {"click 10", "script line 1: click: needs X Y in reference units"},
      {"key", "script line 1: key: needs the name of a key"},
  };
  for (const Case& c : cases) {
    const std::string script = folder + "/bad.txt";
    std::ofstream(script) << c.line << "\n";
    ProcessResult run = run_game({"--fresh", "--headless", "--script", script}, "");
    EXPECT_EQ(run.exit_code, 1) << c.line;
    EXPECT_NE(run.stderr_text.find(c.error), std::string::npos) << c.line << ": " << run.stderr_text;
  }
}

TEST_F(WindowSession, HeadlessFlagOpensNoWindowEvenWithADisplay) {
  const std::string folder = screenshot_folder();
  const std::string script = folder + "/flag.txt";
  const std::string log_file = folder + "/flag.log";
  std::ofstream(script) << "frames 2\nscreenshot " << folder << "/flag.png\n";
  ProcessResult run = run_game({"--fresh", "--headless", "--script", script, "--log", log_file}, display_->name());
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_NE(read_text(log_file).find("script: screenshot skipped: no window"), std::string::npos);
}

}  // namespace
}  // namespace fps::window_test

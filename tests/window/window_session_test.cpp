// fps-game in a window on a virtual display: scripted sessions take screenshots, and the
// pictures must show what the game holds (the menu's buttons, a level's floor and walls,
// an ad card over the level, the gun in hand and its flash, the crate's square, padlocks). Clicks pushed through SDL's
// event queue reach the buttons a script's tap presses. The screenshots stay in <build>/window_screenshots.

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
#include <nlohmann/json.hpp>

#include "platform/ads/network_keywords.h"
#include "platform/image.h"
#include "runtime/sqlite_settings.h"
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
    const std::size_t i =
        (static_cast<std::size_t>(py) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(px)) * 4;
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

  // Runs `script` in a window (with `env` added to the game's environment and `more` to its
  // arguments), from a fresh store or, with `max_played`, from one in which the levels up to
  // that one are unlocked; returns the session log.
  std::string play(const std::string& name, const std::string& script, const std::vector<std::string>& env = {},
                   int max_played = 0, const std::vector<std::string>& more = {}) {
    const std::string folder = screenshot_folder();
    const std::string script_file = folder + "/" + name + ".txt";
    const std::string log_file = folder + "/" + name + ".log";
    std::ofstream(script_file) << script;
    std::vector<std::string> args{"--fresh"};
    if (max_played > 0) {
      const std::string data = folder + "/" + name + "_data";
      std::filesystem::remove_all(data);
      std::filesystem::create_directories(data);
      SqliteSettings store(data + "/settings.sqlite");
      store.set_int("abcd", 1);  // not a first installation
      store.set_int("MaxPlayed", max_played);
      args = {"--data", data};
    }
    args.insert(args.end(), {"--script", script_file, "--log", log_file, "--report", report(name)});
    args.insert(args.end(), more.begin(), more.end());
    ProcessResult run = run_game(args, display_->name(), env);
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

// Where the level's floor is looked at, near the bottom: either side of the middle, where
// the guard's shots fly towards the camera (by the time of the picture it has been firing
// for a few seconds, and a shot in flight covers the floor), off the touch controls and left
// of the gun in hand.
constexpr float kFloorColumns[] = {450, 560};

// Script lines that keep every network's full-screen ads away: the game waits behind one,
// and where frames are slow an ad may come up later than a script's close-ad.
std::string no_full_screen_ads() {
  std::string lines;
  for (const NetworkKeyword& entry : kNetworkKeywords) {
    if (entry.network == KeywordNetwork::HouseCard) continue;  // the game's own card, no fill
    lines +=
        "fill " + std::string(entry.keyword) + " interstitial 0\nfill " + std::string(entry.keyword) + " video 0\n";
  }
  return lines;
}

// Into menu level `level` with no full-screen ad in front of it, its objective read and
// closed. A frame adds at most 1/3 s of game time however long it took, so where frames are
// slow (an emulated build draws a few a second) the real-time waits are followed by frames
// enough to load the level and type the objective.
std::string into_level(int level) {
  return no_full_screen_ads() + "wait 1\ntap Play\nwait 2\ntap Level" + std::to_string(level) +
         "\nwait 6\nframes 15\nwait 4\nframes 10\ntap Okkobj\nwait 0.5\n";
}

// What follows "window: " on the window's context line; empty when the log has none.
std::string context_version(const std::string& log) {
  const std::size_t at = log.find("window: ");
  if (at == std::string::npos) return {};
  const std::size_t from = at + 8;
  return log.substr(from, log.find('\n', from) - from);
}

TEST_F(WindowSession, MenuShowsItsButtonsOnThePage) {
  const std::string log = play("menu", "wait 1\nscreenshot " + shot("menu") + "\n");
  // Mesa gives the ES 3.0 context the window asks for first (its GL_VERSION names 3.2).
  EXPECT_TRUE(context_version(log).starts_with("OpenGL ES 3.")) << log;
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
  const std::string log =
      play("phone", "wait 1\nscreenshot " + shot("phone") + "\ndump-ui rects\nclick 766 473\nwait 0.5\n", {}, 0,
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

// The level loads 5 s of game time after its button, and game time stands while a
// full-screen ad is up: the scripts wait for it after closing the ads. A frame adds at most
// the runtime's maximum step (1/3 s) to game time however long it took, so where frames
// are slow (an emulated build draws a few a second) the real-time wait is followed by
// enough frames to make up 5 s.
TEST_F(WindowSession, LevelShowsTheAdCardThenFloorAndWalls) {
  // The level-selection ads are closed (the game runs no frame behind them); the pause's ad
  // is drawn over the last picture of the paused level. The level loads 5 s of game time after
  // its button, and a frame adds at most the runtime's maximum step (1/3 s) however long it
  // took: where frames are slow (an emulated build draws a few a second) the real-time wait is
  // followed by enough frames to make up 5 s.
  const std::string log =
      play("level",
           "wait 1\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\nframes 15\nwait "
           "3\nframes 10\ntap Okkobj\n"
           "tap Pause\nwait 1\nscreenshot " +
               shot("ad_over_level") + "\nclick 1095 615\nwait 0.5\nclose-ad\ntap Resume\nwait 1\nscreenshot " +
               shot("level") + "\n");
  ASSERT_NE(log.find("scene: load \"gameplay\" 1 single"), std::string::npos) << log;
  ASSERT_NE(log.find("ui: pressed Pause"), std::string::npos) << log;
  ASSERT_NE(log.find("interstitial on screen"), std::string::npos) << log;
  {
    Picture ad(shot("ad_over_level"));
    ASSERT_TRUE(ad.ok());
    EXPECT_TRUE(near_colour(ad.at(640, 250), 0.96f, 0.95f, 0.9f));    // the card
    EXPECT_TRUE(near_colour(ad.at(300, 600), 0.98f, 0.55f, 0.1f));    // its band with the network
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
  // The floor fills the bottom: lit green-grey, not sky.
  for (float x : kFloorColumns) {
    const Rgb floor = level.at(x, 60);
    EXPECT_GT(floor.g, floor.b) << "floor at x " << x;
    EXPECT_GE(floor.g + 8, floor.r) << "floor at x " << x;
    EXPECT_FALSE(near_colour(floor, kSky[0], kSky[1], kSky[2], 40)) << "floor at x " << x;
  }
  // A wall on the left at eye height: grey-brown, each channel close to the others.
  const Rgb wall = level.at(20, 330);
  EXPECT_LT(std::abs(wall.r - wall.b), 40);
  EXPECT_FALSE(near_colour(wall, kSky[0], kSky[1], kSky[2], 40));
  EXPECT_FALSE(near_colour(wall, kPage[0], kPage[1], kPage[2], 10));
}

// Over a network's ad every key and click goes to the ad: a click where a button lies beneath
// presses nothing, Escape closes the ad (not the page under it), and the page answers again.
TEST_F(WindowSession, OverAnAdKeysAndClicksGoToTheAdAndEscapeClosesIt) {
  // The ads load in the first seconds (an emulated build's first frames are slow).
  const std::string log = play("keys_on_ad",
                               "wait 3\nframes 5\ntap Play\nwait 1\nclick 640 490\nkey Space\nwait 0.2\n"
                               "key Escape\nwait 0.5\ndump-ui\n");
  const std::size_t up = log.find("device: app paused");
  ASSERT_NE(up, std::string::npos) << log;
  const std::size_t closed = log.find("interstitial closed", up);
  ASSERT_NE(closed, std::string::npos) << log;
  EXPECT_EQ(log.substr(up, closed - up).find("ui: pressed"), std::string::npos) << log;
  EXPECT_NE(log.find("device: app resumed", up), std::string::npos);
  EXPECT_NE(log.find("ui: button Level1", closed), std::string::npos) << log;  // the level page stayed
}

// The report of a window session times its frames as a person saw them, and its wall time is
// the whole session's, not the simulation steps' alone.
TEST_F(WindowSession, TheReportTimesTheFramesOnScreen) {
  const std::string folder = screenshot_folder();
  const std::string script = folder + "/frames.txt";
  const std::string report_file = folder + "/frames.json";
  std::ofstream(script) << "wait 1\ntap Play\nwait 2\n";
  ProcessResult run = run_game(
      {"--fresh", "--script", script, "--log", folder + "/frames.log", "--report", report_file}, display_->name());
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const nlohmann::json report = nlohmann::json::parse(read_text(report_file));
  const nlohmann::json& frames = report["frames"];
  ASSERT_TRUE(frames.is_object()) << report.dump();
  EXPECT_EQ(frames["window"], true);
  EXPECT_GT(frames["drawn"].get<int>(), 10);
  // The menu's ad is up for a while: the window draws it while the game runs no frame, so
  // frames drawn and frames run differ either way.
  EXPECT_GT(frames["count"].get<long>(), 0);
  EXPECT_GT(frames["frames_per_second"].get<double>(), 0);
  const nlohmann::json& ms = frames["frame_ms"];
  EXPECT_GT(ms["p50"].get<double>(), 0);
  EXPECT_LE(ms["p50"].get<double>(), ms["p95"].get<double>());
  EXPECT_LE(ms["p95"].get<double>(), ms["p99"].get<double>());
  EXPECT_LE(ms["p99"].get<double>(), ms["max"].get<double>());
  EXPECT_LE(frames["over_one_sixtieth"].get<int>(), frames["drawn"].get<int>());
  EXPECT_FALSE(frames["series"].empty());
  // Every frame's time passed on the wall clock too (the runtime clamps long frames, so the
  // real clock can only be behind).
  EXPECT_GE(report["wall_seconds"].get<double>(), 0.9 * report["real_time"].get<double>());
  // The closing summary on the terminal, the log in its file.
  EXPECT_NE(run.stderr_text.find("Session summary (end of script)"), std::string::npos) << run.stderr_text;
}

// A driver without ES 3.0 (mesa told to offer ES 2.0 at most) gets the 3.3 core profile on a
// second try: the same shader bodies under the other header draw the level.
TEST_F(WindowSession, CoreProfileFallbackDrawsTheLevelWithTheSameShaders) {
  const std::string log =
      play("core", into_level(1) + "screenshot " + shot("core_level") + "\n", {"MESA_GLES_VERSION_OVERRIDE=2.0"});
  const std::string version = context_version(log);
  EXPECT_NE(version.find("Core Profile"), std::string::npos) << log;
  EXPECT_FALSE(version.starts_with("OpenGL ES")) << version;
  Picture level(shot("core_level"));
  ASSERT_TRUE(level.ok());
  EXPECT_TRUE(near_colour(level.at(60, 700), kSky[0], kSky[1], kSky[2]));
  for (float x : kFloorColumns) {
    const Rgb floor = level.at(x, 60);
    EXPECT_GT(floor.g, floor.b) << "floor at x " << x;
    EXPECT_FALSE(near_colour(floor, kSky[0], kSky[1], kSky[2], 40)) << "floor at x " << x;
  }
}

bool dark_grey(Rgb p) { return p.r < 80 && p.g < 80 && p.b < 90 && std::abs(p.r - p.b) < 20; }
bool glowing_yellow(Rgb p) { return p.r > 230 && p.g > 180 && p.b < 200; }

TEST_F(WindowSession, TheGunInHandKicksAndFlashesOnAShotAndGoesAtTheWin) {
  const std::string log = play("gun", into_level(1) + "screenshot " + shot("gun_idle") +
                                          "\naim-at Enemy\nfire\nscreenshot " + shot("gun_fire") +
                                          "\nwait 0.3\nfire\nwait 0.3\nfire\nwait 0.3\nfire\nwait 0.3\n"
                                          "screenshot " +
                                          shot("gun_won") + "\n");
  ASSERT_NE(log.find("level run: GameManager level 1 won"), std::string::npos) << log;
  Picture idle(shot("gun_idle")), fired(shot("gun_fire")), won(shot("gun_won"));
  ASSERT_TRUE(idle.ok() && fired.ok() && won.ok());
  // The gun: dark metal at the bottom right, its muzzle pointing in towards the crosshair.
  for (auto [x, y] : {std::pair{880.0f, 60.0f}, {850.0f, 150.0f}}) {
    EXPECT_TRUE(dark_grey(idle.at(x, y))) << x << " " << y;
  }
  // A shot: the flash at the muzzle, over what was floor before.
  EXPECT_FALSE(glowing_yellow(idle.at(775, 240)));
  EXPECT_TRUE(glowing_yellow(fired.at(775, 240)));
  // The kick moved the gun.
  const Rgb before = idle.at(900, 100), after = fired.at(900, 100);
  EXPECT_GT(std::abs(before.r - after.r) + std::abs(before.g - after.g) + std::abs(before.b - after.b), 12);
  // At the win the player's controls go, and the gun with them.
  EXPECT_FALSE(dark_grey(won.at(850, 150)));
}

TEST_F(WindowSession, TheCratesTargetSquareGlowsOnTheFloor) {
  play("crate", into_level(3) + "screenshot " + shot("crate") + "\n", {}, 3);
  Picture picture(shot("crate"));
  ASSERT_TRUE(picture.ok());
  // Beyond the crate, in the middle of the lane: the square's near edge and its sides.
  int frame = 0;
  for (float y = 270; y < 320; y += 1) frame += glowing_yellow(picture.at(640, y));
  EXPECT_GT(frame, 0);
  EXPECT_TRUE(glowing_yellow(picture.at(580, 292)));
  EXPECT_TRUE(glowing_yellow(picture.at(700, 292)));
}

TEST_F(WindowSession, LockedLevelButtonsShowAPadlock) {
  play("locks", "wait 1\ntap Play\nwait 1\nclose-ad\nwait 1\nscreenshot " + shot("locks") + "\n");
  Picture picture(shot("locks"));
  ASSERT_TRUE(picture.ok());
  // The padlock sits at the top right of a button: on Level2 and Level8, not on Level1.
  const Rgb lock{238, 201, 88};
  auto is_lock = [&](Rgb p) { return near_colour(p, lock.r / 255.0f, lock.g / 255.0f, lock.b / 255.0f, 30); };
  EXPECT_TRUE(is_lock(picture.at(383, 484)));
  EXPECT_TRUE(is_lock(picture.at(383, 359)));
  EXPECT_FALSE(is_lock(picture.at(184, 488)));
  EXPECT_TRUE(near_colour(picture.at(184, 488), kButton[0], kButton[1], kButton[2], 40));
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
  // The stick's, the look pad's and the fire button's centres, in a level without full-screen
  // ads (while an ad is up the fingers are the ad's). Once the fingers are lifted the player
  // stands: the frames of the lifts may still walk a little (up to 1/3 s of walking each
  // where frames are slow), the frames after them do not.
  const std::string log =
      play("touch", into_level(1) +
                        "dump-player\ntouch-down 0 160 160\ntouch-down 1 940 300\ntouch-down 2 1160 140\n"
                        "touch-move 0 160 270\ntouch-move 1 980 260\nwait 1\ndump-player\n"
                        "touch-up 0\ntouch-up 2\ntouch-up 1\nwait 0.3\ndump-player\nwait 0.5\ndump-player\n");
  const std::vector<std::array<float, 4>> p = player_lines(log);
  ASSERT_EQ(p.size(), 4u) << log;
  EXPECT_NEAR(p[1][2] - p[0][2], 10, 0.5);                             // the look pad turned 10 degrees right
  EXPECT_NEAR(p[1][3] - p[0][3], -10, 0.5);                            // and 10 down
  EXPECT_GT(std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]), 1.5f);   // the stick walked
  EXPECT_LT(std::hypot(p[3][0] - p[2][0], p[3][1] - p[2][1]), 0.05f);  // and stopped when lifted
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

// Headless there is nothing on screen to be smooth: the report has the CPU time of a step.
TEST(HeadlessSession, TheReportHasTheStepCpuTimes) {
  const std::string folder = screenshot_folder();
  const std::string script = folder + "/steps.txt";
  const std::string report_file = folder + "/steps.json";
  std::ofstream(script) << "frames 30\n";
  ProcessResult run =
      run_game({"--fresh", "--script", script, "--log", folder + "/steps.log", "--report", report_file}, "");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const nlohmann::json frames = nlohmann::json::parse(read_text(report_file))["frames"];
  EXPECT_EQ(frames["window"], false);
  EXPECT_EQ(frames["steps"], 31);  // the first frame and the script's 30
  EXPECT_EQ(frames["count"], 31);
  EXPECT_LE(frames["step_cpu_us"]["p50"].get<double>(), frames["step_cpu_us"]["p99"].get<double>());
  EXPECT_FALSE(frames.contains("frame_ms"));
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

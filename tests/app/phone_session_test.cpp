// The game behind a network's full-screen ad, in a whole session on the simulated phone: no
// frame runs from the ad's show to its close (game time and the frame count stand still, the
// player takes no hit), the real clock goes on, and the script's input reaches the ad.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "adconfig/reader_xml_controller.h"
#include "app/scenes/scene_list.h"
#include "app/session/ad_script_commands.h"
#include "app/session/autoplay.h"
#include "app/session/data_folders.h"
#include "app/session/script_commands.h"
#include "app/session/session.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/fpskit.h"
#include "platform/scenes.h"
#include "platform/web.h"
#include "runtime/testing.h"
#include "runtime/testing_loopback_server.h"

namespace fps::app {
namespace {

// The game as it stood when a line was written.
struct Moment {
  double real_time = -1;
  double game_time = -1;
  long frame = -1;
  int hits_taken = 0;
};

class PhoneSessionTest : public ::testing::Test {
 protected:
  PhoneSessionTest() {
    commands_ = standard_commands();
    add_ad_commands(commands_);
    SessionSetup setup;
    setup.data_dir = data_.path();
    setup.assets_dir = default_assets_dir();
    session_ = std::make_unique<Session>(setup, game_scenes(), log_);
    session_->device().set_reachability(NetworkReachability::NotReachable);  // as fps-game starts
    // The last ad of the session is the one under test.
    session_->set_log_observer([this](double real_time, const std::string& text) {
      if (text == "device: app paused") paused_ = now(real_time);
      if (text == "device: app resumed") resumed_ = now(real_time);
    });
  }

  Moment now(double real_time) {
    session_->runtime().make_current();
    Moment m{real_time, session_->runtime().game_time(), session_->runtime().frame_count(), 0};
    if (Ref<SceneObject> body = find_object("Player")) {
      if (Ref<FpsPlayer> player = body->get_component<FpsPlayer>()) m.hits_taken = player->hits_taken;
    }
    return m;
  }

  void run(const std::string& text) {
    Result<Script> script = parse_script(text, commands_);
    ASSERT_TRUE(script) << script.error();
    session_->run_script(script.value(), commands_);
  }

  TempFolder data_;
  std::ostringstream log_;
  CommandTable commands_;
  std::unique_ptr<Session> session_;
  Moment paused_, resumed_;
};

struct AdCase {
  const char* name;
  const char* before;  // up to the moment whose ad covers the game
  const char* moment;  // the command that brings the ad up
  const char* under;   // what the player does while it is up
};

class PhoneAdTest : public PhoneSessionTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(PhoneAdTest, GameTimeStandsStillFromTheShowToTheCloseAndNoHitIsTaken) {
  const AdCase& c = GetParam();
  run(std::string(c.before) + c.moment + "\nwait 1\n" + c.under + "wait 30\nclose-ad\nwait 1\n");
  ASSERT_GE(paused_.real_time, 0) << log_.str();
  ASSERT_GE(resumed_.real_time, 0) << log_.str();
  EXPECT_GE(resumed_.real_time - paused_.real_time, 31) << log_.str();
  // The resumed line is read after the first frame behind the close.
  EXPECT_LE(resumed_.frame - paused_.frame, 1);
  EXPECT_LE(resumed_.game_time - paused_.game_time, 1.0 / 60 + 1e-9);
  EXPECT_EQ(resumed_.hits_taken, paused_.hits_taken);
  // What the player did under the ad went to the ad.
  const std::string log = log_.str();
  EXPECT_NE(log.find("script: tap on the ad"), std::string::npos);
  EXPECT_NE(log.find("script: the ad takes the input"), std::string::npos);
  const std::size_t shown = log.rfind("device: app paused");
  const std::size_t closed = log.rfind("device: app resumed");
  EXPECT_EQ(log.substr(shown, closed - shown).find("ui: pressed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Ads, PhoneAdTest,
    ::testing::Values(
        // The level is chosen; its loading screen and the level wait behind the ad.
        AdCase{"LevelSelectionThenLevel", "fill applovin 0\nwait 1\ntap Play\nwait 1\nclose-ad\nwait 1\n", "tap Level1",
               "tap Back\nmove 1 0 2\n"},
        // In the level, the pause's ad; Resume is tapped under it and presses nothing.
        AdCase{"PauseThenResume",
               "fill applovin 0\nwait 1\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\n",
               "tap Pause", "tap Resume\nfire\n"},
        // The menu's rewarded video (AppLovin fills it).
        AdCase{"RewardedVideoFromTheMenu", "wait 1\n", "tap showvideo", "tap Play\nturn 10 0\n"}),
    [](const ::testing::TestParamInfo<AdCase>& info) { return info.param.name; });

TEST_F(PhoneSessionTest, TheBackKeyClosesTheAdAndReachesNothingBeneath) {
  run("fill applovin 0\nwait 1\ntap Play\nwait 1\nback\nwait 1\ndump-ui\n");
  const std::string log = log_.str();
  ASSERT_NE(log.find("device: app paused"), std::string::npos) << log;
  EXPECT_NE(log.find("interstitial closed"), std::string::npos) << log;
  // The level page the ad covered is still up: the back key did not leave it.
  EXPECT_NE(log.find("ui: button Level1"), std::string::npos);
}

// The house card is no network ad, but the auto-player closes it the same way: through its
// back key a few seconds after it came up, never by tapping its picture.
TEST_F(PhoneSessionTest, TheAutoPlayerClosesTheHouseCardThroughItsBackKey) {
  session_->run_frames(60);  // the menu and the configuration of the shipped document
  session_->runtime().make_current();
  ReaderXMLController* store = ReaderXMLController::instance.get().get();
  ASSERT_NE(store, nullptr);
  store->is_ParsingDone = true;
  store->checkAdIcon = true;
  load_scene(MainAdsManagerController::kHouseAdScene, LoadSceneMode::Additive);
  session_->run_frames(1);
  ASSERT_TRUE(is_scene_loaded(MainAdsManagerController::kHouseAdScene));
  const double up = session_->runtime().real_time();
  AutoPlayer player(*session_, commands_, AutoplaySetup{});
  while (is_scene_loaded(MainAdsManagerController::kHouseAdScene) && session_->runtime().real_time() < up + 10) {
    player.tick();
    session_->runtime().make_current();
  }
  EXPECT_FALSE(is_scene_loaded(MainAdsManagerController::kHouseAdScene));
  EXPECT_GE(session_->runtime().real_time() - up, AutoPlayer::kAdSeconds);
  EXPECT_LT(session_->runtime().real_time() - up, AutoPlayer::kAdSeconds + 1);
  EXPECT_TRUE(session_->device().opened_urls().empty());  // no store page from its picture
}

// A window's frames at a fixed length, drawing nothing.
class QuietWindow final : public FrameDriver {
 public:
  double begin_frame(Runtime&) override { return Session::kFrameSeconds; }
  void end_frame(Runtime&) override {}
  bool closed() const override { return false; }
  Status screenshot(Runtime&, const std::string&) override { return ok_status(); }
  void push_click(float, float) override {}
  bool push_key(const std::string&) override { return true; }
  void push_touch(TouchEvent::Phase, int, float, float) override {}
};

// Headless sessions finish each frame's web requests before the next frame (their logs are
// repeatable); a window never waits for the network, as a phone does not.
TEST_F(PhoneSessionTest, AWindowsFramesGoOnWhileAServerStalls) {
  LoopbackServer server;
  server.stall("/stalled", 60);
  session_->set_frame_driver(std::make_unique<QuietWindow>());
  session_->run_frames(1);
  session_->runtime().make_current();
  std::shared_ptr<WebRequest> request = web().get(server.url("/stalled"));
  const long frames = session_->runtime().frame_count();
  session_->run_frames(30);
  EXPECT_EQ(session_->runtime().frame_count(), frames + 30);
  EXPECT_FALSE(request->is_done());  // still in flight: no frame waited for it
}

}  // namespace
}  // namespace fps::app

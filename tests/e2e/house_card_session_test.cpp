// The house full-screen card through the real binary: a phone online at start-up fetches the
// publisher's documents and caches the card's pictures; in a level every network fails at the
// pause, so the fallback rotation loads the card's scene on top of the level with a cached
// picture, and the back key or the card's close button removes it and asks for the banner.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/layout_check.h"
#include "tests/e2e/loopback_publisher.h"

namespace fps::e2e {
namespace {

// The full-screen list is built from FULAdB..FULAdF (FULAdA joins the icon list).
const std::vector<std::string> kCardApps = {"com.promo.delta", "com.promo.echo"};

constexpr char kCardScene[] = "FullScrenInstertitial";

// Every network fails every request; then, once the documents are in and the card's pictures
// are cached (1 s and 3 s after the chain ends), level 1 is entered and paused.
constexpr char kPausedWithNothingFilled[] =
    "fill admob 0\nfill fb 0\nfill unityad 0\nfill adcolony 0\nfill applovin 0\nfill startapp 0\n"
    "fill irns 0\nfill cb 0\n"
    "wait 6\ntap Play\nwait 1\ntap Level1\nwait 6\ntap Pause\nwait 1\ndump-ui\n";

class HouseCardSessionTest : public LoopbackPublisherTest {
 protected:
  HouseCardSessionTest() {
    ship_local_document({{"StartApp_ID", "208415937"}});
    // The account document holds the orders; the global one leaves them alone (no CheckAdmb).
    serve_document("/account.txt", {{"Inster_StartAdOrder", "admob,fb,applovin,startapp"},
                                    {"Inster_GPAdOrder", "applovin,admob"},
                                    {"Inster_ExitAdOrder", "admob,irns"},
                                    {"Video_AdOrder", "applovin,admob"}});
    fps::testing::Attributes global = {
        {"CheckAdIcon", "true"},         {"CheckFull_Pause", "false"},  // a switch that is on turns its placement off
        {"CheckFull_LevelMain", "true"}, {"AO_N", "Ironclad Mobile Games"}, {"StartApp_ID", "208415937"},
        {"FbBaner_ID", "fb-banner-7"},   {"FbInter_ID", "fb-inter-1"}};
    const char* keys[] = {"FULAdB", "FULAdC"};
    for (std::size_t i = 0; i < kCardApps.size(); ++i) {
      global[keys[i]] = server_.url("/" + kCardApps[i] + ".png");
      serve_picture("/" + kCardApps[i] + ".png", 40 + static_cast<int>(i), 30);
    }
    serve_document("/global.txt", global);
  }
};

// Index of the first log line equal to `text` at or after line `from`; -1 when there is none.
int index_of(const GameRun& run, const std::string& text, int from = 0) {
  for (int i = from; i < static_cast<int>(run.log.size()); ++i) {
    if (run.log[static_cast<std::size_t>(i)].text == text) return i;
  }
  return -1;
}

// The first SDK banner request of any network from line `from` on; -1 when there is none.
int first_banner_request(const GameRun& run, int from) {
  for (int i = from; i < static_cast<int>(run.log.size()); ++i) {
    const std::string& text = run.log[static_cast<std::size_t>(i)].text;
    if (text.starts_with("sdk ") && text.find(" load banner") != std::string::npos) return i;
  }
  return -1;
}

// The card is a scene of the game, not an activity in front of it: frames go on under it, and
// it takes every tap on its area (the Resume button beneath is not pressed).
TEST_F(HouseCardSessionTest, TheCardLeavesTheGameRunningAndTakesTheTapsOnItsArea) {
  GameRun run = runner_.run(std::string(kPausedWithNothingFilled) + "tap Resume\nwait 2\ndump-ui\n", args());
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const int loaded = index_of(run, std::string("scene: load \"") + kCardScene + "\" 4 additive");
  ASSERT_GE(loaded, 0);
  EXPECT_FALSE(run.logged("device: app paused"));
  EXPECT_FALSE(run.logged("script: tap on the ad"));
  EXPECT_FALSE(run.logged("ui: pressed Resume"));
  EXPECT_EQ(index_of(run, std::string("scene: unload \"") + kCardScene + "\"", loaded), -1);  // still up
  // Every step of the session was a frame of the game.
  EXPECT_NEAR(run.report["frames"]["count"].get<double>(), run.report["real_time"].get<double>() * 60, 0.5);
}

TEST_F(HouseCardSessionTest, WithNothingFilledThePauseShowsTheCachedCardAndItsCloseAsksForTheBanner) {
  struct Case {
    const char* close;    // the script line that closes the card
    const char* pressed;  // the UI line the close leaves, if any
  };
  for (const Case& c : {Case{"back", ""}, Case{"tap CloseAd", "ui: pressed CloseAd"}}) {
    SCOPED_TRACE(c.close);
    std::filesystem::remove_all(data_dir());
    const int requests_before = server_.request_count("/" + kCardApps[0] + ".png");
    GameRun run = runner_.run(std::string(kPausedWithNothingFilled) + c.close + "\nwait 1\ndump-ui\n", args());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged("globalcomplete"));
    for (const auto& app : kCardApps) {
      EXPECT_TRUE(std::filesystem::exists(data_dir() + "/" + app + "%fulladd.png")) << app;
    }
    // Cached once by the catalogue; the card read its picture from the cache.
    EXPECT_EQ(server_.request_count("/" + kCardApps[0] + ".png"), requests_before + 1);

    const int paused = index_of(run, "ui: pressed Pause");
    ASSERT_GE(paused, 0);
    const int loaded = index_of(run, std::string("scene: load \"") + kCardScene + "\" 4 additive", paused);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(run.count(std::string("scene: load \"") + kCardScene + "\" 4 additive"), 1);
    // The card is up with its picture and its close button.
    const int listed = index_of(run, "ui: rawimage FullScreenAd", loaded);
    EXPECT_GE(listed, 0);
    EXPECT_GE(index_of(run, "ui: button CloseAd interactable", loaded), 0);
    const nlohmann::json& pause = run.report["ads"]["moments"]["pause"];
    EXPECT_EQ(pause, (nlohmann::json{{"calls", 1}, {"suppressed", 0}, {"shows", {{"myinster", 1}}}}));

    // The close removes the card's scene and a banner is asked for again.
    if (*c.pressed != '\0') {
      EXPECT_GE(index_of(run, c.pressed, loaded), 0);
    }
    const int unloaded = index_of(run, std::string("scene: unload \"") + kCardScene + "\"", loaded);
    ASSERT_GE(unloaded, 0);
    // The card hid the banner; the close asks for it again in its own frame (before the
    // scene goes at the end of that frame), not while the card was up.
    const int banner = first_banner_request(run, loaded);
    ASSERT_GE(banner, 0);
    EXPECT_DOUBLE_EQ(run.log[static_cast<std::size_t>(banner)].time, run.log[static_cast<std::size_t>(unloaded)].time)
        << run.log[static_cast<std::size_t>(banner)].text;
    EXPECT_TRUE(run.logged("sdk fb load banner fb-banner-7"));
    // The listing after the close: no card, and the paused level under it is as it was.
    EXPECT_EQ(index_of(run, "ui: rawimage FullScreenAd", unloaded), -1);
    EXPECT_GE(index_of(run, "ui: panel PausePanel", unloaded), 0);
  }
}

// The card over the paused level at the phone and tablet sizes: inside the screen and the
// safe area, its close button beside the picture, not on it (the backdrop beneath them takes
// the taps they do not).
TEST_F(HouseCardSessionTest, TheCardKeepsItsLayoutOnEveryScreenSize) {
  for (const ScreenSize& size : kSizes) {
    SCOPED_TRACE(size.name);
    std::filesystem::remove_all(data_dir());
    std::vector<std::string> sized = args();
    const std::vector<std::string> more = size_args(size);
    sized.insert(sized.end(), more.begin(), more.end());
    GameRun run = runner_.run(std::string(kPausedWithNothingFilled) + "dump-ui rects\n", sized);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const std::vector<std::vector<Element>> dumps = dumps_of(run);
    ASSERT_EQ(dumps.size(), 1u);
    const bool card_up =
        std::any_of(dumps[0].begin(), dumps[0].end(), [](const Element& e) { return e.name == "FullScreenAd"; });
    ASSERT_TRUE(card_up);
    const Layout layout(size);
    for (const std::string& problem :
         problems_of(Screen{"house card", "FullScreenAd", {Slot::FpsCounter}}, dumps[0], layout)) {
      ADD_FAILURE() << problem;
    }
  }
}

}  // namespace
}  // namespace fps::e2e

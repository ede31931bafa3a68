// The house ads through the real binary: a phone online at start-up fetches the publisher's
// documents, caches the promotion icons, and the level page's icon carousel shows one of
// them and opens its store page when tapped.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/loopback_publisher.h"

namespace fps::e2e {
namespace {

const std::vector<std::string> kIconApps = {"com.promo.alpha", "com.promo.bravo", "com.promo.charlie"};

class HouseAdsSessionTest : public LoopbackPublisherTest {
 protected:
  HouseAdsSessionTest() {
    // The shipped document's addresses lead to this server: the account document adds
    // nothing, the global one turns house ads on and lists the icons.
    ship_local_document({{"StartApp_ID", "208415937"}});
    serve_document("/account.txt", {});
    fps::testing::Attributes global = {{"CheckAdIcon", "true"}, {"AO_N", "Ironclad Mobile Games"}};
    const char* keys[] = {"PakgeA", "PakgeB", "PakgeC"};
    for (std::size_t i = 0; i < kIconApps.size(); ++i) {
      global[keys[i]] = server_.url("/" + kIconApps[i] + ".png");
      serve_picture("/" + kIconApps[i] + ".png", 20 + static_cast<int>(i), 20);
    }
    serve_document("/global.txt", global);
  }
};

TEST_F(HouseAdsSessionTest, TheLevelPageCarouselShowsACachedIconAndOpensItsStorePage) {
  // The documents and the icons arrive in the first seconds; the level page opens after.
  GameRun run = runner_.run(no_full_screen_ads() + "wait 6\ntap Play\nwait 1\ndump-ui\ntap LevelAdIcon\n", args());
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("globalcomplete"));
  for (const auto& app : kIconApps) {
    EXPECT_EQ(server_.request_count("/" + app + ".png"), 1) << app;
    EXPECT_TRUE(std::filesystem::exists(data_dir() + "/" + app + "#icon.png")) << app;
  }
  EXPECT_TRUE(run.logged("ui: rawimage LevelAdIcon"));
  EXPECT_TRUE(run.logged("ui: button LevelAdIcon interactable"));
  EXPECT_TRUE(run.logged("ui: pressed LevelAdIcon"));
  const std::vector<std::string> opened = run.lines_starting("device: open url ");
  ASSERT_EQ(opened.size(), 1u);
  bool listed = false;
  for (const auto& app : kIconApps) listed |= opened[0] == "device: open url market://details?id=" + app;
  EXPECT_TRUE(listed) << opened[0];
  // The main page's carousel was built before the configuration was done: it hid itself.
  EXPECT_FALSE(run.logged("ui: rawimage MenuAdIcon"));
}

TEST_F(HouseAdsSessionTest, TheCrossHidesTheCarouselForTenSecondsAndASecondRunNeedsNoDownloads) {
  GameRun first = runner_.run(
      no_full_screen_ads() + "wait 6\ntap Play\nwait 1\ntap LevelAdIconCross\nwait 1\ndump-ui\nwait 9.5\ndump-ui\n",
      args());
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_TRUE(first.logged("ui: pressed LevelAdIconCross"));
  EXPECT_EQ(first.count("ui: button LevelAdIcon interactable"), 1);  // back after 10 s, not at 1 s

  // Every icon is cached now: the second run shows one without fetching any.
  GameRun second = runner_.run(no_full_screen_ads() + "wait 6\ntap Play\nwait 1\ndump-ui\n", args());
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_TRUE(second.logged("ui: rawimage LevelAdIcon"));
  for (const auto& app : kIconApps) EXPECT_EQ(server_.request_count("/" + app + ".png"), 1) << app;
}

}  // namespace
}  // namespace fps::e2e

// The house ads through the real binary: a phone online at start-up fetches the publisher's
// documents, caches the promotion icons, and the level page's icon carousel shows one of
// them and opens its store page when tapped.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/testing_loopback_server.h"
#include "tests/adconfig/chain_fixture.h"
#include "tests/e2e/game_process.h"
#include "tests/promo/promo_fixture.h"

namespace fps::e2e {
namespace {

using fps::testing::encrypted;
using fps::testing::png_bytes;
using fps::testing::xml_document;

const std::vector<std::string> kIconApps = {"com.promo.alpha", "com.promo.bravo", "com.promo.charlie"};

class HouseAdsSessionTest : public ::testing::Test {
 protected:
  HouseAdsSessionTest() {
    // The shipped document's addresses lead to this server: the account document adds
    // nothing, the global one turns house ads on and lists the icons.
    write_file(assets_dir() + "/Data.xml", encrypted(xml_document({{"AO_UR", server_.url("/account.txt")},
                                                                  {"GO_UR", server_.url("/global.txt")},
                                                                  {"StartApp_ID", "208415937"}})) +
                                               "\n");
    server_.respond("/account.txt", 200, encrypted(xml_document({})), "text/plain");
    fps::testing::Attributes global = {{"CheckAdIcon", "true"}, {"AO_N", "Ironclad Mobile Games"}};
    const char* keys[] = {"PakgeA", "PakgeB", "PakgeC"};
    for (std::size_t i = 0; i < kIconApps.size(); ++i) {
      global[keys[i]] = server_.url("/" + kIconApps[i] + ".png");
      auto bytes = png_bytes(20 + static_cast<int>(i), 20);
      server_.respond("/" + kIconApps[i] + ".png", 200, std::string(bytes.begin(), bytes.end()), "image/png");
    }
    server_.respond("/global.txt", 200, encrypted(xml_document(global)), "text/plain");
  }

  std::string assets_dir() const { return runner_.folder() + "/assets"; }
  std::string data_dir() const { return runner_.folder() + "/data"; }
  static void write_file(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Online: the documents and pictures come from the loopback server.
  std::vector<std::string> args() const {
    return {"--assets", assets_dir(), "--data", data_dir(), "--connectivity", "wifi"};
  }

  GameRunner runner_;
  LoopbackServer server_;
};

TEST_F(HouseAdsSessionTest, TheLevelPageCarouselShowsACachedIconAndOpensItsStorePage) {
  // The documents and the icons arrive in the first seconds; the level page opens after.
  GameRun run = runner_.run("wait 6\ntap Play\nwait 1\ndump-ui\ntap LevelAdIcon\n", args());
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
  GameRun first = runner_.run("wait 6\ntap Play\nwait 1\ntap LevelAdIconCross\nwait 1\ndump-ui\nwait 9.5\ndump-ui\n",
                              args());
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_TRUE(first.logged("ui: pressed LevelAdIconCross"));
  EXPECT_EQ(first.count("ui: button LevelAdIcon interactable"), 1);  // back after 10 s, not at 1 s

  // Every icon is cached now: the second run shows one without fetching any.
  GameRun second = runner_.run("wait 6\ntap Play\nwait 1\ndump-ui\n", args());
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_TRUE(second.logged("ui: rawimage LevelAdIcon"));
  for (const auto& app : kIconApps) EXPECT_EQ(server_.request_count("/" + app + ".png"), 1) << app;
}

}  // namespace
}  // namespace fps::e2e

// The cross-promotion catalogue: package names from entries, the two lists, the caching walks
// against a loopback server, and the store links.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/adconfig/chain_fixture.h"

namespace fps {
namespace {

using testing::ChainWorld;

// The package is what lies between the last "/" and the last "." after it. No "/" or no "." in
// that segment gives no value, while ".png" gives an empty name, which is a different result.
TEST(GetPackageTest, TakesTheLastSegmentUpToItsLastEndKey) {
  struct Case {
    std::string entry;
    std::optional<std::string> package;
  } cases[] = {
      {"http://host/promo/com.example.game.png", "com.example.game"},
      {"https://cdn.example/a/b/com.x.y.jpeg", "com.x.y"},
      {"http://host/com.example.game.png?v=2", "com.example.game"},  // the query string counts too
      {"http://host/noextension", std::nullopt},                     // "." only in the host: the last segment has none
      {"http://host.example/", std::nullopt},
      {"com.example.game.png", std::nullopt},  // no "/"
      {"", std::nullopt},
      {"http://host/.png", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReaderXMLController::Get_package(c.entry, "."), c.package) << c.entry;
  }
}

// Every test gets its own loopback server, runtime and store from ChainWorld. The tests fill the
// store's lists by hand or through its entry fields, start a walk, and then drive the runtime
// until a flag or a log line shows the outcome.
class CatalogueTest : public ::testing::Test, public ChainWorld {
 protected:
  void SetUp() override {
    make_store();
    rt.step();  // the start sequence sets the link keys (its chain finds no document here)
    // The walks do nothing while this switch is off, so the tests that need a walk rely on it
    // being set here.
    store->checkAdIcon = true;
  }
  std::string icon(const std::string& package) { return server.url("/" + package + ".png"); }
  // The link key sits between package and extension, so com.two with "#icon" is cached as
  // com.two#icon.png. Different keys keep the icon and the full-screen image of one package apart.
  std::string cached(const std::string& package, const std::string& key) {
    return rt.persistent_path() + "/" + package + key + ".png";
  }
  void serve_image(const std::string& package) {
    // The body names its package, so a test can tell from a cached file which image was written
    // there.
    server.respond("/" + package + ".png", 200, "bytes of " + package, "image/png");
  }
};

TEST_F(CatalogueTest, ListsLeaveOutInstalledAppsAndEntriesWithoutAPackage) {
  rt.device().install_package("com.installed");
  store->ICON_AdA = icon("com.one");
  store->ICON_AdB = icon("com.installed");
  // No "/" at all, so there is no package and the entry is dropped.
  store->ICON_AdC = "not an address";
  store->ICON_AdD = "http://host.example/";  // a "." but none in the last segment
  store->ICON_AdJ = icon("com.ten");
  store->Fullscreen_AdA = icon("com.card.a");  // joins the icon list
  store->Fullscreen_AdB = icon("com.card.b");
  store->Fullscreen_AdF = icon("com.installed");
  store->add_icon_inList();
  // Order matters in this comparison: the icon entries come first in letter order, and the first
  // full-screen entry follows them.
  EXPECT_EQ(store->Iconlist, (std::vector<std::string>{icon("com.one"), icon("com.ten"), icon("com.card.a")}));
  EXPECT_EQ(store->FullInst_list, (std::vector<std::string>{icon("com.card.b")}));
}

TEST_F(CatalogueTest, OffAndroidNoAppCountsAsInstalled) {
  rt.device().install_package("com.installed");
  EXPECT_TRUE(store->isapppresent("com.installed"));
  EXPECT_FALSE(store->isapppresent("com.other"));
  // The installed package stays on the device; only the platform changes, and that alone turns the
  // answer to false.
  rt.device().set_platform(RuntimePlatform::WindowsPlayer);
  EXPECT_FALSE(store->isapppresent("com.installed"));
}

TEST_F(CatalogueTest, TheIconWalkCachesEveryImageOnceAndSetsBothFlags) {
  for (const char* p : {"com.one", "com.two"}) serve_image(p);
  store->Iconlist = {icon("com.one"), icon("com.two"), icon("com.one")};  // a repeated package
  store->save_Adicon();
  ASSERT_TRUE(rt.run_until([&] { return store->icon_iterate; }));
  EXPECT_TRUE(store->icon_firstload);
  // The index counts list entries, not downloads: three entries are passed although only two
  // images are fetched.
  EXPECT_EQ(store->iterateicon, 3);
  EXPECT_EQ(server.request_count("/com.one.png"), 1);  // the repeat found the cache file
  EXPECT_EQ(rt->files().read_all_text(cached("com.two", "#icon")).value(), "bytes of com.two");
  // The icon walk must leave the full-screen flags alone; the next test checks the same the other
  // way round.
  EXPECT_FALSE(store->fullinters_firstload);
}

TEST_F(CatalogueTest, TheFullScreenWalkUsesItsOwnListAndLinkKey) {
  serve_image("com.card");
  store->FullInst_list = {icon("com.card")};
  store->save_FullInterstAd();
  ASSERT_TRUE(rt.run_until([&] { return store->fullinters_iterate; }));
  EXPECT_TRUE(store->fullinters_firstload);
  EXPECT_TRUE(std::filesystem::exists(cached("com.card", "%fulladd")));
  EXPECT_FALSE(store->icon_firstload);
}

TEST_F(CatalogueTest, ADownloadErrorStopsTheWalkWhereItIs) {
  struct Case {
    const char* name;
    int failing_index;
    bool first_loaded;
  } cases[] = {{"first image missing", 0, false}, {"second image missing", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so that flags, index, log and request counts left by the first
    // case cannot satisfy the second.
    ChainWorld w;
    w.make_store();
    w.rt.step();
    w.store->checkAdIcon = true;
    std::vector<std::string> packages = {"com.a", "com.b", "com.c"};
    for (int i = 0; i < 3; ++i) {
      // The failing image stays on the list but gets no response from the server. With index 1,
      // com.a is cached and sets the first-load flag, com.b fails, and the index stays at 1.
      if (i != c.failing_index) {
        w.server.respond("/" + packages[static_cast<std::size_t>(i)] + ".png", 200, "img", "image/png");
      }
      w.store->Iconlist.push_back(w.server.url("/" + packages[static_cast<std::size_t>(i)] + ".png"));
    }
    w.store->save_Adicon();
    // The finished flag stays false on this path, so the log line is the only sign to wait for.
    ASSERT_TRUE(w.rt.run_until([&] { return w.rt.log().contains("Icon not find."); }));
    // Extra time after the error gives a walk that wrongly carried on the chance to ask for com.c
    // and be caught below.
    w.rt.advance(1);
    EXPECT_EQ(w.store->icon_firstload, c.first_loaded);
    EXPECT_FALSE(w.store->icon_iterate);
    EXPECT_EQ(w.store->iterateicon, c.failing_index);
    EXPECT_EQ(w.server.request_count("/com.c.png"), 0);  // nothing after the failure
  }
}

TEST_F(CatalogueTest, ASecondRunFindsEveryImageCachedAndFinishesAtOnce) {
  // This folder lives outside the lambda, so the cached files survive from the first run to the
  // second.
  TempFolder persistent;
  std::vector<std::string> entries;
  for (const char* p : {"com.one", "com.two"}) serve_image(p);
  entries = {icon("com.one"), icon("com.two")};
  auto run = [&](bool expect_requests) {
    TestRuntimeOptions options;
    options.persistent_data_path = persistent.path();
    // Runtime and component are new in each run; only the files on disk carry over, as they would
    // after a restart.
    TestRuntime run_rt(options);
    auto object = create_object("ReaderXML");
    auto s = object->add_component<ReaderXMLController>();
    run_rt.step();
    s->checkAdIcon = true;
    s->Iconlist = entries;
    // The server is shared by both runs and keeps counting, so the second run is judged by the
    // difference from this figure.
    int before = server.request_count("/com.one.png") + server.request_count("/com.two.png");
    s->save_Adicon();
    if (expect_requests) {
      // A failed ASSERT leaves the lambda only, not the whole test, so the second run would still
      // start.
      ASSERT_TRUE(run_rt.run_until([&] { return s->icon_iterate; }));
    } else {
      // In the very call that starts the walk: no frame, no request.
      EXPECT_TRUE(s->icon_iterate);
      EXPECT_TRUE(s->icon_firstload);
      int after = server.request_count("/com.one.png") + server.request_count("/com.two.png");
      EXPECT_EQ(after, before);
    }
  };
  run(true);
  run(false);
}

TEST_F(CatalogueTest, NothingIsCachedWhileHouseAdsAreOffOrTheListIsEmpty) {
  serve_image("com.one");
  store->Iconlist = {icon("com.one")};
  store->checkAdIcon = false;
  store->save_Adicon();
  // Switched on again so that the second call is held back by the empty list alone.
  store->checkAdIcon = true;
  store->FullInst_list.clear();
  store->save_FullInterstAd();
  // Checking at once would prove little, since a request could still be on its way; the pause lets
  // it arrive.
  rt.advance(1);
  EXPECT_EQ(server.request_count("/com.one.png"), 0);
  EXPECT_FALSE(store->icon_firstload);
  EXPECT_FALSE(store->icon_iterate);
  EXPECT_FALSE(store->fullinters_iterate);
}

TEST_F(CatalogueTest, AFailedCacheWriteIsLoggedAndStopsTheWalk) {
  serve_image("com.one");
  // A folder where the file should go: the write cannot replace it.
  std::filesystem::create_directories(cached("com.one", "#icon") + "/child");
  store->Iconlist = {icon("com.one")};
  store->save_Adicon();
  ASSERT_TRUE(rt.run_until([&] {
    for (const auto& line : rt.log().lines()) {
      // Searching from position 0 makes rfind a prefix test, so whatever detail follows the fixed
      // words does not matter.
      if (line.rfind("Promotion image could not be cached", 0) == 0) return true;
    }
    return false;
  }));
  EXPECT_FALSE(store->icon_firstload);
}

TEST_F(CatalogueTest, StoreLinks) {
  // The space in the name is expected to reach the link as it is, without URL escaping.
  store->Account_Name = "Example Studio";
  store->moreapps_Link();
  store->rateus_Link();
  EXPECT_EQ(rt.device().opened_urls(),
            (std::vector<std::string>{"market://search?q=pub:Example Studio", "market://details?id=com.fps.shooter"}));
}

}  // namespace
}  // namespace fps

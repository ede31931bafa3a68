// The loader chain against a loopback server: local, account and global documents, each
// failure that ends the chain, the ads object, analytics and the first interstitial.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "adconfig/document_text.h"
#include "platform/analytics.h"
#include "platform/settings.h"
#include "sim/ads/ad_exchange.h"
#include "tests/adconfig/chain_fixture.h"

namespace fps {
namespace {

using testing::AdsObjectMarker;
using testing::ChainTest;
using testing::ChainWorld;

TEST_F(ChainTest, OnlineAppliesLocalAccountAndGlobalAndMakesTheAdsObjectOnce) {
  write_local(local_document());
  // The account document also carries an id, which it has no right to change; the value "ignored"
  // would show up if it did.
  serve("/account.txt", {{"Inster_GPAdOrder", "cb,fb"}, {"FbInter_ID", "ignored"}});
  // There is no CheckAdmb here, so the account's order list survives and is checked below.
  // Flurry_ID is repeated because a global document without it would empty the key.
  serve("/global.txt", {{"FbInter_ID", "fb-global"}, {"Flurry_ID", "FLURRYKEY12345678901"}, {"AO_N", "Studio"}});
  make_store();
  ASSERT_TRUE(run_until_logged("globalcomplete"));

  const auto& lines = rt.log().lines();
  // Gives the position of the first equal line, or the size of the log when there is none. As
  // "globalcomplete" is known to be present, the two comparisons also prove that the earlier lines
  // exist.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at("localcomplete"), at("Accountcomplete"));
  EXPECT_LT(at("Accountcomplete"), at("globalcomplete"));
  EXPECT_TRUE(store->is_ParsingDone);
  EXPECT_TRUE(store->is_Available_adscallerobj);
  EXPECT_EQ(AdsObjectMarker::made.get(), 1);
  EXPECT_EQ(store->FB_InterId, "fb-global");
  EXPECT_EQ(store->Account_Name, "Studio");
  EXPECT_EQ(ReaderXMLController::adorderhandler->network_name(1, 0), "cb");
  // The global document names no StartApp_ID, so the saved setting still holds the value from the
  // local document.
  EXPECT_EQ(settings().get_string("StartAppID"), "startapp-204");
  EXPECT_TRUE(analytics::Flurry::instance().started());
  // The analytics key is shown masked, never in the clear.
  EXPECT_TRUE(rt.log().contains("Flurry_Id-****8901"));
  // The store and the analytics plugin both name the key; together they show no more of it
  // than either does alone.
  const std::string key = "FLURRYKEY12345678901";
  // One flag for each character of the key, set when any log line shows a piece containing it. The
  // flags add up over all lines, so one line with the first four characters and another with the
  // last four would count as eight.
  std::vector<bool> shown(key.size(), false);
  for (const auto& line : lines) {
    for (std::size_t from = 0; from < key.size(); ++from) {
      // Pieces start at three characters, because one or two in a row can turn up in ordinary log
      // text by chance.
      for (std::size_t length = 3; from + length <= key.size(); ++length) {
        if (line.find(key.substr(from, length)) == std::string::npos) continue;
        for (std::size_t i = from; i < from + length; ++i) shown[i] = true;
      }
    }
  }
  // Four is what the mask leaves: the key has 20 characters and the masked form ends in "8901",
  // which sets flags 16 to 19.
  EXPECT_LE(std::count(shown.begin(), shown.end(), true), 4);
  EXPECT_EQ(server.request_count("/account.txt"), 1);
  EXPECT_EQ(server.request_count("/global.txt"), 1);
}

TEST_F(ChainTest, OfflineAtStartAppliesOnlyTheLocalDocumentAndMakesTheAdsObjectAtOnce) {
  rt.device().set_reachability(NetworkReachability::NotReachable);
  // A mark from before the start: offline, the setting must not be written, so this value has to
  // be there at the end.
  settings().set_string("StartAppID", "from-an-earlier-run");
  write_local(local_document());
  make_store();
  // The wait watches the ads object and not the log, since "localcomplete" is not logged offline.
  ASSERT_TRUE(rt.run_until([&] { return AdsObjectMarker::made.get() == 1; }));
  // Three seconds is twice the 1.5 s delay of the first interstitial, so the count of zero below
  // means that none was scheduled, not that it is still to come.
  rt.advance(3);
  EXPECT_FALSE(store->is_ParsingDone);
  EXPECT_EQ(store->FB_InterId, "fb-inter-1");
  EXPECT_EQ(settings().get_string("StartAppID"), "from-an-earlier-run");
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AudienceNetwork), 0);  // no first interstitial
  EXPECT_FALSE(rt.log().contains("localcomplete"));
  EXPECT_EQ(server.request_count("/account.txt"), 0);
  EXPECT_EQ(AdsObjectMarker::made.get(), 1);
}

TEST_F(ChainTest, EachFailureEndsTheChainWithoutAnAdsObject) {
  // Each case begins from a chain that would succeed and breaks one thing in it. The expected text
  // is only part of a log line.
  struct Case {
    const char* name;
    std::function<void(ChainWorld&)> arrange;
    std::string expected_line;
    bool reached_account;  // "localcomplete" was logged
  };
  // Run each case in a fresh runtime of its own: the chain runs once per process.
  std::vector<Case> cases = {
      {"account missing", [](ChainWorld& t) { t.server.drop("/account.txt"); }, "filenotfound", true},
      {"account address empty",
       [](ChainWorld& t) {
         // Without this attribute the local document is still valid and applied in full, which is
         // why "localcomplete" is expected; the chain stops when it looks for the next address.
         auto doc = t.local_document();
         doc.erase("AO_UR");
         t.write_local(doc);
       },
       "xml path is null", true},
      {"account not encrypted", [](ChainWorld& t) { t.server.respond("/account.txt", 200, "<Config/>", "text/plain"); },
       "could not be opened", true},
      {"account not XML",
       [](ChainWorld& t) { t.server.respond("/account.txt", 200, testing::encrypted("no xml here"), "text/plain"); },
       "not well-formed XML", true},
      {"global missing", [](ChainWorld& t) { t.server.drop("/global.txt"); }, "filenotfound", true},
      {"local missing", [](ChainWorld& t) { std::filesystem::remove(t.rt.streaming_path() + "/Data.xml"); },
       "filenotfound", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This world is separate from the one the fixture holds, whose store is never made in this
    // test.
    ChainWorld t;
    t.write_local(t.local_document());
    t.serve("/account.txt", {});
    t.serve("/global.txt", {});
    // Runs after the good documents are in place, so its reply or removal replaces them, and
    // before the store is made, so the chain sees the broken state from its first frame.
    c.arrange(t);
    t.make_store();
    bool seen = t.rt.run_until([&] {
      for (const auto& line : t.rt.log().lines()) {
        if (line.find(c.expected_line) != std::string::npos) return true;
      }
      return false;
    });
    EXPECT_TRUE(seen);
    // One more second gives a chain that wrongly carried on the time to show it, by logging a
    // later step or making the ads object.
    t.rt.advance(1);
    EXPECT_EQ(t.rt.log().contains("localcomplete"), c.reached_account);
    EXPECT_FALSE(t.rt.log().contains("globalcomplete"));
    EXPECT_FALSE(t.store->is_ParsingDone);
    EXPECT_EQ(AdsObjectMarker::made.get(), 0);
  }
}

TEST_F(ChainTest, TheNetworkDroppingAfterTheAccountDocumentEndsTheChain) {
  write_local(local_document());
  // The account document leaves a mark in the order table: the sign that it was applied,
  // and with it the end-of-document step run in the same frame.
  serve("/account.txt", {{"Inster_GPAdOrder", "cb"}});
  // The global document is ready to be served, so only the lost network can explain why it is
  // never asked for.
  serve("/global.txt", {});
  make_store();
  ASSERT_TRUE(run_until_logged("localcomplete"));
  // Cut right after the local step. The loopback server goes on answering, so the account document
  // still arrives and is applied; the change is noticed when the chain would move on.
  rt.device().set_reachability(NetworkReachability::NotReachable);
  ASSERT_TRUE(rt.run_until([&] { return ReaderXMLController::adorderhandler->network_name(1, 0) == "cb"; }));
  rt.step();
  // The kind is still that of the account document, so the chain never turned to the global one.
  EXPECT_EQ(store->type_xml, XMLType::Acount);
  EXPECT_FALSE(rt.log().contains("Accountcomplete"));
  EXPECT_EQ(server.request_count("/global.txt"), 0);
  EXPECT_FALSE(store->is_ParsingDone);
  EXPECT_EQ(AdsObjectMarker::made.get(), 0);
}

TEST_F(ChainTest, AnAdsObjectMadeEarlierIsNotMadeAgainButCachingIsStillScheduled) {
  write_local(local_document());
  // The icon's address points at the test server, so its download can be counted. The global
  // document has no CheckAdIcon and therefore leaves the list built here alone.
  serve("/account.txt", {{"CheckAdIcon", "true"}, {"PakgeA", server.url("/com.example.one.png")}});
  serve("/global.txt", {});
  server.respond("/com.example.one.png", 200, "png bytes", "image/png");
  make_store();
  // The flag has to be set in this gap, after the account step and before the end of the global
  // one, where the chain decides whether to make the object.
  ASSERT_TRUE(run_until_logged("Accountcomplete"));
  store->is_Available_adscallerobj = true;  // the level-selection boot object made it meanwhile
  ASSERT_TRUE(run_until_logged("globalcomplete"));
  EXPECT_EQ(AdsObjectMarker::made.get(), 0);
  EXPECT_TRUE(rt.run_until([&] { return store->icon_iterate; }));
  EXPECT_EQ(server.request_count("/com.example.one.png"), 1);
}

TEST_F(ChainTest, AnalyticsErrorsDoNotStopTheAdsObject) {
  auto doc = local_document();
  // The empty global document would clear the key in any case; removing it here means that there
  // is no key at any step of the chain.
  doc.erase("Flurry_ID");
  write_local(doc);
  serve("/account.txt", {});
  serve("/global.txt", {});
  make_store();
  ASSERT_TRUE(run_until_logged("globalcomplete"));
  // The chain reaches its end although analytics could not start.
  EXPECT_EQ(AdsObjectMarker::made.get(), 1);
  EXPECT_FALSE(analytics::Flurry::instance().started());
  EXPECT_TRUE(rt.log().contains("Flurry_Id-"));
}

TEST(LoaderChain, OnAndroidTheLocalDocumentIsReadWhateverItsFolderIsCalled) {
  // Characters that mean something in an address: each must reach the file as it is.
  for (const char* name : {"with space", "hash#mark", "question?mark", "percent%41", "caf\xc3\xa9"}) {
    SCOPED_TRACE(name);
    // Declared before the world, so the folder is still there while the runtime that reads from it
    // shuts down.
    TempFolder parent;
    // For the percent name, %41 is the escape for A: a path decoded once too often would lead to
    // "percentA", which does not exist. An unescaped hash or question mark would cut the address
    // short.
    const std::string streaming = parent.path() + "/" + name;
    ASSERT_TRUE(std::filesystem::create_directory(streaming));
    TestRuntimeOptions options;
    options.streaming_assets_path = streaming;
    testing::ChainWorld world(std::move(options));
    // Offline the chain ends with the local document, so nothing but reading that file can decide
    // the result.
    world.rt.device().set_reachability(NetworkReachability::NotReachable);
    world.write_local(world.local_document());
    world.make_store();
    // Either outcome ends the wait: the document applied (ads object made) or the read failed.
    ASSERT_TRUE(world.rt.run_until(
        [&] { return AdsObjectMarker::made.get() == 1 || world.rt.log().contains("filenotfound"); }));
    EXPECT_FALSE(world.rt.log().contains("filenotfound"));
    EXPECT_EQ(world.store->FB_InterId, "fb-inter-1");
  }
}

TEST(LoaderChain, ALocalDocumentSavedWithAByteOrderMarkIsReadOnEveryPlatform) {
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::LinuxPlayer}) {
    SCOPED_TRACE(static_cast<int>(platform));
    testing::ChainWorld world;
    // Set before the store is made, because the platform decides how the local document is read: a
    // desktop reads the file directly in its first frame.
    world.rt.device().set_platform(platform);
    world.rt.device().set_reachability(NetworkReachability::NotReachable);
    // The three bytes of the mark come before the encrypted text and a Windows line ending after
    // it. Neither belongs to the cipher text, so both have to be dropped before decryption. The
    // file is written by hand because write_local adds only a plain newline.
    const std::string text =
        "\xEF\xBB\xBF" + testing::encrypted(testing::xml_document(world.local_document())) + "\r\n";
    ASSERT_TRUE(
        world.rt->files().write_all_bytes(world.rt.streaming_path() + "/Data.xml", Bytes(text.begin(), text.end())));
    world.make_store();
    // Any log line also ends the wait, so a refusal shows at once; the loop below then prints the
    // line that reported it.
    ASSERT_TRUE(
        world.rt.run_until([&] { return AdsObjectMarker::made.get() == 1 || !world.rt.log().lines().empty(); }));
    EXPECT_EQ(world.store->FB_InterId, "fb-inter-1");
    for (const auto& line : world.rt.log().lines())
      EXPECT_EQ(line.find("Configuration document"), std::string::npos) << line;
  }
}

TEST(LoaderChain, ADocumentOverTheLimitIsRefusedAndSaysSo) {
  testing::ChainWorld world;
  world.rt.device().set_reachability(NetworkReachability::NotReachable);
  auto doc = world.local_document();
  // The name alone is as long as a whole document may be, so the text around it takes the document
  // over the limit.
  doc["AO_N"] = std::string(kMaxDocumentBytes, 'n');
  world.write_local(doc);
  world.make_store();
  ASSERT_TRUE(world.rt.run_until([&] { return !world.rt.log().lines().empty(); }));
  // The refusal has to be the very first line logged, with no other complaint ahead of it.
  EXPECT_NE(world.rt.log().lines().front().find("larger than 8 MiB"), std::string::npos)
      << world.rt.log().lines().front();
  EXPECT_EQ(AdsObjectMarker::made.get(), 0);
}

TEST_F(ChainTest, OnADesktopTheLocalDocumentIsReadFromItsFile) {
  rt.device().set_platform(RuntimePlatform::LinuxPlayer);
  write_local(local_document());
  serve("/account.txt", {});
  serve("/global.txt", {});
  make_store();
  // A single frame is enough here, with no request to wait for. The checks that follow would fail
  // if the read were put off to a later frame.
  rt.step();  // the start sequence reads the file at once
  EXPECT_EQ(store->FB_InterId, "fb-inter-1");
  EXPECT_TRUE(rt.log().contains("localcomplete"));
  ASSERT_TRUE(run_until_logged("globalcomplete"));
  // Long enough for the 1.5 s delay to pass twice, so a scheduled interstitial would have been
  // requested by now.
  rt.advance(3);
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AudienceNetwork), 0);  // Android only
}

TEST_F(ChainTest, OnADesktopAMissingLocalFileIsLoggedAndNothingStarts) {
  rt.device().set_platform(RuntimePlatform::LinuxPlayer);
  // No local document was written, so the streaming folder has no file to read.
  make_store();
  rt.step(3);
  bool logged = false;
  // rfind with position 0 tests whether the line starts with the text. The result is gathered over
  // all lines, since the message need not be the first.
  for (const auto& line : rt.log().lines()) logged |= line.rfind("Configuration document", 0) == 0;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(rt.log().contains("localcomplete"));
  EXPECT_EQ(AdsObjectMarker::made.get(), 0);
}

// The first interstitial, 1.5 s after an online local document: three id tiers, then StartApp.
class FirstInterstitialTest : public ChainTest {
 protected:
  // Prepares the documents but leaves make_store to each test, because the ad outcomes have to be
  // scripted before the chain starts.
  void SetUp() override {
    write_local(local_document());
    serve("/account.txt", {});
    // The global document arrives before the interstitial and sets the ids it uses.
    serve("/global.txt", {{"FbInter_ID", "fb-inter-1"}, {"FbInterN_ID", "fb-inter-2"}, {"FbInterN2_ID", "fb-inter-3"}});
  }
  // Keeps the order of the requests, so comparing the result checks which tiers were asked, in
  // what order and how often.
  std::vector<std::string> fb_ids_requested() {
    std::vector<std::string> ids;
    for (const auto& r : ad_exchange().requests()) {
      if (r.network == AdNetwork::AudienceNetwork) ids.push_back(r.placement_id);
    }
    return ids;
  }
};

TEST_F(FirstInterstitialTest, AllThreeTiersFailThenStartAppIsAskedOnce) {
  // The outcomes are used up in order, one for each request. The third has a different error text,
  // so the log shows that the last failure came from the third tier.
  ad_exchange().script(AdNetwork::AudienceNetwork,
                       {SimAdExchange::Outcome::fail("No fill"), SimAdExchange::Outcome::fail("No fill"),
                        SimAdExchange::Outcome::fail("Network error")});
  ad_exchange().script(AdNetwork::StartApp, {SimAdExchange::Outcome::fail("no ad")});
  make_store();
  // This line comes from the StartApp fallback, the last step, so all the earlier requests are
  // over by then.
  ASSERT_TRUE(run_until_logged("Ad failed to receive"));
  EXPECT_EQ(fb_ids_requested(), (std::vector<std::string>{"fb-inter-1", "fb-inter-2", "fb-inter-3"}));
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::StartApp), 1);
  EXPECT_EQ(rt.log().count("Interstitial ad fb failed to load with error: No fill"), 2);
  EXPECT_TRUE(rt.log().contains("Interstitial ad fb failed to load with error: Network error"));
  EXPECT_TRUE(store->firstIDcheck);
  EXPECT_TRUE(store->secondIDcheck);
}

TEST_F(FirstInterstitialTest, AnEmptyTierIsCountedAsFailedWithoutARequest) {
  // Replaces the global document from the set-up with one whose second id is empty.
  serve("/global.txt", {{"FbInter_ID", "fb-inter-1"}, {"FbInterN_ID", ""}, {"FbInterN2_ID", "fb-inter-3"}});
  // Two outcomes are enough for three tiers: the empty one sends no request and uses none up, so
  // the fill goes to the third.
  ad_exchange().script(AdNetwork::AudienceNetwork,
                       {SimAdExchange::Outcome::fail("No fill"), SimAdExchange::Outcome::fill()});
  make_store();
  ASSERT_TRUE(run_until_logged("Interstitial ad fb loaded."));
  EXPECT_EQ(fb_ids_requested(), (std::vector<std::string>{"fb-inter-1", "fb-inter-3"}));
  EXPECT_EQ(rt.log().count("Interstitial ad fb has no placement id, counted as failed: tier 2"), 1);
  // An assertion, because the next line takes the last element and needs one to exist.
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen().back().placement_id, "fb-inter-3");
}

TEST_F(FirstInterstitialTest, TheSecondTierLoadsAndIsShown) {
  ad_exchange().script(AdNetwork::AudienceNetwork,
                       {SimAdExchange::Outcome::fail("No fill"), SimAdExchange::Outcome::fill()});
  make_store();
  ASSERT_TRUE(run_until_logged("Interstitial ad fb loaded."));
  // The third tier has an id as well but must not be asked once the second has loaded.
  EXPECT_EQ(fb_ids_requested(), (std::vector<std::string>{"fb-inter-1", "fb-inter-2"}));
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen().back().placement_id, "fb-inter-2");
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::StartApp), 0);
}

TEST_F(FirstInterstitialTest, TheStartAppFallbackShowsItsAdAndLogsItsDisplayEvents) {
  ad_exchange().script(AdNetwork::AudienceNetwork,
                       {SimAdExchange::Outcome::fail("No fill"), SimAdExchange::Outcome::fail("No fill"),
                        SimAdExchange::Outcome::fail("No fill")});
  ad_exchange().script(AdNetwork::StartApp, {SimAdExchange::Outcome::fill()});
  make_store();
  // The wait is for the ad on the screen, as close_top needs one there to close.
  ASSERT_TRUE(rt.run_until([] { return !ad_exchange().screen().empty(); }));
  EXPECT_TRUE(rt.log().contains("Ad received"));
  ad_exchange().close_top();
  // Its display and its close are heard in the first frame after it closed.
  ASSERT_TRUE(run_until_logged("Ad Hidden"));
  EXPECT_TRUE(rt.log().contains("Ad Displayed"));
}

TEST_F(FirstInterstitialTest, ComesOneAndAHalfSecondsAfterTheLocalDocument) {
  make_store();
  ASSERT_TRUE(run_until_logged("localcomplete"));
  // Read in the frame in which the line was seen, so the interval starts at the end of the local
  // step and not at the start of the run.
  double local_done = rt->game_time();
  ASSERT_TRUE(rt.run_until([&] { return ad_exchange().request_count(AdNetwork::AudienceNetwork) > 0; }));
  // The tolerance of 0.05 s leaves room for time that advances in whole frames. No outcome is
  // scripted, as the request counts whatever comes of it.
  EXPECT_NEAR(rt->game_time() - local_done, 1.5, 0.05);
}

}  // namespace
}  // namespace fps

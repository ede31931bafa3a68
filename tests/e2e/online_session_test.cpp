// Online for real: an nginx on a loopback port serves the sample publisher documents and
// promotion pictures, and fps-game sessions start on wifi against it. The shipped document
// of these sessions is the sample local document with its addresses moved to nginx's port.
// The chain reads the account and global documents over HTTP, the catalogue caches the
// pictures in the data folder, a second run on that folder downloads nothing; and the faults
// a real server gives: a missing global document, the server going away in the middle of the
// chain, a picture that is not an image.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "adconfig/reader_xml_controller.h"
#include "adconfig/string_cipher.h"
#include "tests/e2e/books_check.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/game_process.h"
#include "tests/e2e/nginx_server.h"

namespace fps::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kSamplePort[] = "127.0.0.1:8642";
// The chain runs in the first frames; the pictures are cached 1 s and 3 s after it.
constexpr char kOnlineScript[] = "wait 6\n";

void write_text(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

int count_requests(const std::vector<std::string>& requests, const std::string& part) {
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [&part](const std::string& r) { return r.find(part) != std::string::npos; }));
}

class OnlineSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nginx_.installed()) GTEST_SKIP() << NginxServer::kNotInstalled;
  }

  // Starts nginx on root(), then writes what it serves and the session's streaming assets
  // with the sample documents' addresses on its port.
  void start_publisher(const std::string& extra = "") {
    fs::create_directories(root());
    // nginx started by root serves as an unprivileged user: it must get through to the files.
    fs::permissions(runner_.folder(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    fs::permissions(root(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    ASSERT_TRUE(nginx_.start(root(), extra)) << nginx_.error_log();
    const std::string here = "127.0.0.1:" + std::to_string(nginx_.port());
    const std::string build = std::string(FPS_BIN_DIR) + "/..";
    for (const auto& entry : fs::directory_iterator(build + "/publisher")) {
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), root() + "/" + entry.path().filename().string());
    }
    fs::copy(build + "/StreamingAssets", assets(), fs::copy_options::recursive);
    const std::string config = std::string(FPS_SOURCE_DIR) + "/assets/config/";
    write_text(assets() + "/Data.xml", document(config + "local.xml", here));
    write_text(root() + "/account.txt", document(config + "account.xml", here));
    write_text(root() + "/global.txt", document(config + "global.xml", here));
  }

  static std::string document(const std::string& xml_path, const std::string& here) {
    const std::string xml = replace_all(read_text(xml_path), kSamplePort, here);
    return StringCipher::Encrypt(xml, configuration_pass_phrase()).value() + "\n";
  }

  GameRun run_online(const std::string& script = kOnlineScript) {
    // The chain and the picture walks are what these sessions are about: no full-screen ad
    // stands in front of the game meanwhile.
    return runner_.run(no_full_screen_ads() + script,
                       {"--connectivity", "wifi", "--assets", assets(), "--data", data()});
  }

  std::string root() const { return runner_.folder() + "/publisher"; }
  std::string assets() const { return runner_.folder() + "/assets"; }
  std::string data() const { return runner_.folder() + "/data"; }

  static const json& document_of(const GameRun& run, const std::string& kind) {
    for (const json& doc : run.report["config_chain"]["documents"]) {
      if (doc["kind"] == kind) return doc;
    }
    static const json kNone;
    return kNone;
  }

  GameRunner runner_;
  NginxServer nginx_;
};

TEST_F(OnlineSessionTest, TheChainReadsBothDocumentsOverHttpAndTheSecondRunDownloadsNothing) {
  start_publisher();
  GameRun first = run_online();
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_TRUE(first.logged("localcomplete"));
  EXPECT_TRUE(first.logged("Accountcomplete"));
  EXPECT_TRUE(first.logged("globalcomplete"));

  const json& chain = first.report["config_chain"];
  EXPECT_EQ(chain["online_at_start"], true);
  EXPECT_EQ(chain["online_at_end"], true);
  EXPECT_EQ(chain["complete"], true);
  EXPECT_EQ(chain["ads_object"], true);
  for (const char* kind : {"account", "global"}) {
    SCOPED_TRACE(kind);
    const json& doc = document_of(first, kind);
    EXPECT_EQ(doc["source"], nginx_.url(std::string("/") + kind + ".txt"));
    EXPECT_EQ(doc["status"], 200);
    EXPECT_EQ(doc["applied"], true);
    EXPECT_TRUE(doc["error"].is_null());
  }

  // Every listed picture came from nginx, once, and is in the data folder.
  const json& cache = first.report["promo_cache"];
  const int listed = cache["listed"].get<int>();
  ASSERT_GT(listed, 0);
  EXPECT_EQ(cache["downloads"], listed);
  EXPECT_EQ(cache["walked"], listed);
  EXPECT_EQ(cache["hits"], 0);
  EXPECT_EQ(cache["errors"], 0);
  EXPECT_EQ(cache["not_images"], 0);
  for (const json& entry : cache["entries"]) {
    SCOPED_TRACE(entry.dump());
    EXPECT_EQ(entry["cached"], true);
    EXPECT_TRUE(fs::is_regular_file(data() + "/" + entry["file"].get<std::string>()));
  }
  const std::vector<std::string> served = nginx_.requests();
  EXPECT_EQ(count_requests(served, "GET /account.txt HTTP/1.1 200"), 1);
  EXPECT_EQ(count_requests(served, "GET /global.txt HTTP/1.1 200"), 1);
  EXPECT_EQ(count_requests(served, ".png HTTP/1.1 200"), listed);

  // The same folder again: the documents are read anew, every picture is a cache hit.
  GameRun second = run_online();
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_TRUE(second.logged("globalcomplete"));
  const json& again = second.report["promo_cache"];
  EXPECT_EQ(again["listed"], listed);
  EXPECT_EQ(again["downloads"], 0);
  EXPECT_EQ(again["hits"], listed);
  const std::vector<std::string> after = nginx_.requests();
  EXPECT_EQ(count_requests(after, ".png "), listed);  // no picture asked for again
  EXPECT_EQ(count_requests(after, "GET /global.txt HTTP/1.1 200"), 2);
}

// Online, the chain's end shows a first interstitial outside any moment: the books are the
// moments' shows plus that one, and the report lists it with no moment.
TEST_F(OnlineSessionTest, TheChainsFirstInterstitialIsInTheBooksOutsideMoments) {
  start_publisher();
  // Every network fills here (run_online would keep full-screen ads away); each ad is closed
  // before the game goes on behind it.
  GameRun run = runner_.run(
      "wait 6\nclose-ad\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\n"
      "tap Pause\nwait 1\nclose-ad\ntap Resume\nwait 1\n",
      {"--connectivity", "wifi", "--assets", assets(), "--data", data()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_TRUE(run.logged("globalcomplete"));
  const json& ads = run.report["ads"];
  EXPECT_EQ(expect_books_agree(ads), 1) << ads["impressions"].dump();
  int walked = 0;
  for (const auto& [moment, p] : ads["placements"].items()) walked += p["walked"].get<int>();
  EXPECT_GT(walked, 0);
}

TEST_F(OnlineSessionTest, AMissingGlobalDocumentStopsTheChainAndTheLevelPageMakesTheAdsObject) {
  start_publisher();
  fs::remove(root() + "/global.txt");
  GameRun run = run_online("wait 2\ntap Play\nwait 2\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("Accountcomplete"));
  EXPECT_TRUE(run.logged("filenotfound"));
  EXPECT_FALSE(run.logged("globalcomplete"));

  const json& global = document_of(run, "global");
  EXPECT_EQ(global["requested"], true);
  EXPECT_EQ(global["status"], 404);
  EXPECT_EQ(global["applied"], false);
  EXPECT_EQ(global["error"], "HTTP 404 Not Found");  // the failure's own text, no separator
  // Why not, in words: the error again.
  ASSERT_TRUE(global["why_not"].is_string());
  EXPECT_TRUE(global["why_not"].get<std::string>().starts_with("HTTP 404")) << global["why_not"];
  EXPECT_EQ(document_of(run, "account")["applied"], true);
  EXPECT_EQ(document_of(run, "account")["why_not"], nullptr);
  EXPECT_EQ(run.report["config_chain"]["complete"], false);
  // The level-selection boot object made the ads object when the level page opened.
  EXPECT_EQ(run.report["config_chain"]["ads_object"], true);
  // No global document: no pictures listed, none fetched.
  EXPECT_EQ(run.report["promo_cache"]["downloads"], 0);
  EXPECT_EQ(count_requests(nginx_.requests(), ".png"), 0);
  // The log section lists the failure as an error line.
  const json& log = run.report["log"];
  EXPECT_GE(log["errors"].get<int>(), 1);
  EXPECT_NE(log["error_lines"].dump().find("global.txt"), std::string::npos) << log.dump();
}

TEST_F(OnlineSessionTest, TheReportNamesTheAddressesRequestedThoughTheGlobalDocumentNamesOthers) {
  start_publisher();
  const std::string here = "127.0.0.1:" + std::to_string(nginx_.port());
  std::string global = replace_all(read_text(std::string(FPS_SOURCE_DIR) + "/assets/config/global.xml"), kSamplePort,
                                   "elsewhere.example");
  write_text(root() + "/global.txt", StringCipher::Encrypt(global, configuration_pass_phrase()).value() + "\n");
  GameRun run = run_online();
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_TRUE(run.logged("globalcomplete"));
  for (const char* kind : {"account", "global"}) {
    SCOPED_TRACE(kind);
    const json& doc = document_of(run, kind);
    EXPECT_EQ(doc["source"], nginx_.url(std::string("/") + kind + ".txt"));
    EXPECT_EQ(doc["requested"], true);
    EXPECT_EQ(doc["status"], 200);
  }
}

TEST_F(OnlineSessionTest, AnAccountDocumentThatIsNoXmlIsNamedInTheLogAndTheReport) {
  start_publisher();
  write_text(root() + "/account.txt", StringCipher::Encrypt("no xml here", configuration_pass_phrase()).value() + "\n");
  GameRun run = run_online();
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::string source = nginx_.url("/account.txt");
  EXPECT_EQ(run.lines_starting("Configuration document " + source +
                               " could not be parsed: configuration document is not well-formed XML: ")
                .size(),
            1u);
  const json& account = document_of(run, "account");
  EXPECT_EQ(account["applied"], false);
  ASSERT_TRUE(account["error"].is_string()) << account.dump();
  EXPECT_EQ(account["error"].get<std::string>().rfind(
                "could not be parsed: configuration document is not well-formed XML: ", 0),
            0u)
      << account["error"];
  EXPECT_EQ(document_of(run, "global")["requested"], false);
}

TEST_F(OnlineSessionTest, TheServerStoppedWhileTheGlobalDocumentIsOnItsWayEndsTheChainThere) {
  // nginx hands the global document's request on to a listener of this test, which stops
  // nginx as soon as the request arrives: the connection closes with no answer, and nothing
  // after it is served.
  const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(upstream, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(upstream, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ASSERT_EQ(::listen(upstream, 4), 0);
  const int upstream_port = ntohs(address.sin_port);
  start_publisher("    location = /global.txt { proxy_pass http://127.0.0.1:" + std::to_string(upstream_port) +
                  "; }\n");

  std::atomic<bool> stopped_in_flight = false;
  std::thread stopper([&] {
    pollfd waiting{upstream, POLLIN, 0};
    if (::poll(&waiting, 1, 60'000) != 1) return;  // the game never asked: the test fails below
    const int connection = ::accept(upstream, nullptr, nullptr);
    nginx_.stop();
    stopped_in_flight = true;
    if (connection >= 0) ::close(connection);
  });
  GameRun run = run_online();
  stopper.join();
  ::close(upstream);
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_TRUE(stopped_in_flight.load());

  EXPECT_TRUE(run.logged("Accountcomplete"));
  EXPECT_TRUE(run.logged("filenotfound"));
  EXPECT_FALSE(run.logged("globalcomplete"));
  const json& global = document_of(run, "global");
  EXPECT_EQ(global["requested"], true);
  EXPECT_EQ(global["status"], 0);  // no answer at all
  ASSERT_TRUE(global["error"].is_string());
  EXPECT_FALSE(global["error"].get<std::string>().empty());
  EXPECT_EQ(run.report["config_chain"]["complete"], false);
  EXPECT_EQ(run.report["promo_cache"]["downloads"], 0);
}

TEST_F(OnlineSessionTest, APictureThatIsNotAnImageIsCachedAsServedAndTheWalkGoesOn) {
  start_publisher();
  const std::string bad = "com.ironcladmobile.sniperstrike.png";
  write_text(root() + "/" + bad, "<html>not a picture</html>\n");
  GameRun run = run_online();
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& cache = run.report["promo_cache"];
  const int listed = cache["listed"].get<int>();
  ASSERT_GT(listed, 1);
  // The catalogue takes any answer without error as the picture: the walk goes on past it.
  EXPECT_EQ(cache["downloads"], listed);
  EXPECT_EQ(cache["not_images"], 1);
  int flagged = 0;
  for (const json& entry : cache["entries"]) {
    if (entry.value("image", true)) continue;
    ++flagged;
    EXPECT_NE(entry["url"].get<std::string>().find(bad), std::string::npos);
    EXPECT_EQ(read_text(data() + "/" + entry["file"].get<std::string>()), "<html>not a picture</html>\n");
  }
  EXPECT_EQ(flagged, 1);
}

}  // namespace
}  // namespace fps::e2e

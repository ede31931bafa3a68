// The services as game code reaches them through a running runtime.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/routines.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/web.h"
#include "runtime/sqlite_settings.h"
#include "runtime/testing_loopback_server.h"
#include "sim/testing.h"
#include "tests/runtime/test_files.h"

namespace fps {
namespace {

TEST(RuntimeServicesTest, SettingsPersistAcrossRuntimesSharingTheFolder) {
  TempFolder folder;
  TestRuntimeOptions options;
  options.persistent_data_path = folder.path();
  {
    // The inner scope ends this runtime before the second one starts, so the folder is what
    // carries the values over.
    TestRuntime first(options);
    settings().set_int("UnlockedLevels", 4);
    settings().set_string("StartAppID", "204");
  }
  TestRuntime second(options);
  EXPECT_EQ(settings().get_int("UnlockedLevels"), 4);
  EXPECT_EQ(settings().get_string("StartAppID"), "204");
  EXPECT_EQ(settings().get_int("StartAppID", -1), -1);  // a text read as an integer
}

// The server's count shows when the request has gone out, and the steps of the runtime decide when
// the routine may see the answer.
TEST(RuntimeServicesTest, AWebRequestCompletesOnlyThroughTheFrameLoop) {
  LoopbackServer server;
  server.respond("/doc.txt", 200, "document", "text/plain");
  TestRuntime rt;
  struct Fetcher : Component {
    std::string url;
    std::string body;
    long frame_done = 0;
    // Suspends at co_await until the request is done, then records the text and the number of the
    // frame in which it resumed.
    Routine fetch() {
      auto request = web().get(url);
      co_await wait_for(request);
      body = request->text();
      frame_done = frame_count();
    }
  };
  auto fetcher = create_object("fetcher")->add_component<Fetcher>();
  // Set before the routine starts, because fetch() reads url from the component when its body
  // runs.
  fetcher->url = server.url("/doc.txt");
  fetcher->start_routine(fetcher->fetch());
  // However long the server has had, nothing arrives between frames: what the routine saw
  // after the last step is what it sees now.
  ASSERT_TRUE(rt.run_until([&] { return server.request_count("/doc.txt") == 1; }));
  // The answer may already have arrived in the step that let the server count the request, so this
  // can be empty or the whole document.
  std::string seen = fetcher->body;
  long frames_before = frame_count();
  // Gives the server time to answer while no frame is stepped. The body must not change meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fetcher->body, seen);
  ASSERT_TRUE(rt.run_until([&] { return !fetcher->body.empty(); }));
  EXPECT_EQ(fetcher->body, "document");
  // If the body was there before the pause, the routine ended in an earlier frame and frame_done
  // cannot be greater than frames_before.
  if (seen.empty()) {
    EXPECT_GT(fetcher->frame_done, frames_before);
  }
}

TEST(RuntimeServicesTest, TheSeedOfTheRunDecidesTheRandomNumbers) {
  // Each call makes its own runtime and ends it on return, so no generator state passes from one
  // draw to the next.
  auto draw = [](std::uint64_t seed) {
    TestRuntimeOptions options;
    options.seed = seed;
    TestRuntime rt(options);
    std::vector<float> numbers;
    for (int i = 0; i < 5; ++i) numbers.push_back(random_range(0.0f, 10.0f));
    // The cast lets one vector hold both kinds of number. Integers below 1000 are exact as floats,
    // so comparing them loses nothing.
    numbers.push_back(static_cast<float>(random_range(0, 1000)));
    return numbers;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(RuntimeServicesTest, ScriptedInputArrivesInTheNextFrameOnly) {
  TestRuntime rt;
  struct Reader : Component {
    std::vector<std::pair<bool, std::size_t>> seen;  // back key, tap count per frame
    void on_frame() override { seen.emplace_back(input().back_key_released(), input().taps().size()); }
  };
  auto reader = create_object("reader")->add_component<Reader>();
  // Both inputs are given between frames, before any step, and must show up together in the first
  // of the two frames.
  rt->input().press_back();
  rt->input().tap({10, 20});
  rt.step(2);
  // The second entry shows that input is cleared after one frame, and the length of two that
  // on_frame ran once per step.
  EXPECT_EQ(reader->seen, (std::vector<std::pair<bool, std::size_t>>{{true, 1}, {false, 0}}));
}

TEST(RuntimeServicesTest, TheDeviceIsTheRunsSimulatedDevice) {
  TestRuntime rt;
  EXPECT_EQ(device().platform(), RuntimePlatform::Android);
  // The simulated device keeps the address in a list and writes a log line, and the test checks
  // both.
  device().open_url("market://details?id=com.fps.shooter");
  EXPECT_EQ(rt.device().opened_urls().size(), 1u);
  EXPECT_TRUE(rt.log().contains("device: open url market://details?id=com.fps.shooter"));
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

// Backends a test, tool or scripted session hands the runtime instead of the real ones.
class MemorySettings : public SettingsStore {
 public:
  // The map has no transparent comparison, so the string_view key is copied into a std::string for
  // the lookup.
  int get_int(std::string_view key, int fallback) override {
    auto it = ints.find(std::string(key));
    return it != ints.end() ? it->second : fallback;
  }
  // Texts are not kept: set_string drops its value and this gives back the fallback, so only
  // integers can be checked through this store.
  std::string get_string(std::string_view, std::string_view fallback) override { return std::string(fallback); }
  void set_int(std::string_view key, int value) override { ints[std::string(key)] = value; }
  void set_string(std::string_view, std::string_view) override {}
  bool has_key(std::string_view key) override { return ints.count(std::string(key)) > 0; }
  void delete_key(std::string_view key) override { ints.erase(std::string(key)); }
  void delete_all() override { ints.clear(); }
  std::vector<std::string> keys() override {
    std::vector<std::string> names;
    for (const auto& entry : ints) names.push_back(entry.first);
    return names;
  }
  // Public so that a test can look at what was stored without going through the service. Being
  // ordered, it makes keys() return sorted names.
  std::map<std::string, int> ints;
};

class MemoryFiles : public Files {
 public:
  // The paths need not exist on disk, as they only serve as prefixes of the keys in the map.
  std::string streaming_assets_path() const override { return "/assets"; }
  std::string persistent_data_path() const override { return "/data"; }
  bool exists(const std::string& path) const override { return written.count(path) > 0; }
  Result<Bytes> read_all_bytes(const std::string& path) const override {
    auto it = written.find(path);
    if (it == written.end()) return Error{"no such file"};
    return it->second;
  }
  // Goes through read_all_bytes, so a missing file gives the same error here. The bytes become
  // characters one for one, with no check of the encoding.
  Result<std::string> read_all_text(const std::string& path) const override {
    Result<Bytes> bytes = read_all_bytes(path);
    if (!bytes) return Error{bytes.error()};
    return std::string(bytes.value().begin(), bytes.value().end());
  }
  Status write_all_bytes(const std::string& path, const Bytes& bytes) override {
    written[path] = bytes;
    return ok_status();
  }
  // Deleting a path that was never written also succeeds.
  Status delete_file(const std::string& path) override {
    written.erase(path);
    return ok_status();
  }
  std::map<std::string, Bytes> written;
};

class CannedWeb : public Web {
 public:
  struct Request : WebRequest {
    std::string address;
    std::vector<std::uint8_t> body{'o', 'k'};
    // error() returns a reference, so the empty text has to live as long as the request.
    std::string no_error;
    const std::string& url() const override { return address; }
    // Done from the start, so a caller can read the body without stepping a frame.
    bool is_done() const override { return true; }
    const std::string& error() const override { return no_error; }
    long status_code() const override { return 200; }
    const std::vector<std::uint8_t>& bytes() const override { return body; }
  };
  std::shared_ptr<WebRequest> get(const std::string& url) override {
    asked.push_back(url);
    auto request = std::make_shared<Request>();
    request->address = url;
    return request;
  }
  std::vector<std::string> asked;
};

TEST(RuntimeBackendsTest, BackendsHandedInAreTheOnesTheServicesReach) {
  // The test keeps its own pointers to the backends, so it can inspect them after the runtime has
  // been given the options.
  auto store = std::make_shared<MemorySettings>();
  auto disk = std::make_shared<MemoryFiles>();
  auto net = std::make_shared<CannedWeb>();
  RuntimeOptions options;  // no folders: nothing of the real backends is made
  options.settings_backend = store;
  options.files_backend = disk;
  options.web_backend = net;
  options.echo_log = false;
  Runtime runtime(std::move(options));
  settings().set_int("UnlockedLevels", 3);
  EXPECT_EQ(store->ints.at("UnlockedLevels"), 3);
  // The path is built from the service's own answer, "/data", so the key found in the map below
  // proves both calls reached this backend.
  EXPECT_TRUE(files().write_all_bytes(files().persistent_data_path() + "/cache.png", {1, 2}));
  EXPECT_TRUE(disk->written.count("/data/cache.png"));
  EXPECT_EQ(web().get("https://example.com/Data.xml")->text(), "ok");
  EXPECT_EQ(net->asked, (std::vector<std::string>{"https://example.com/Data.xml"}));
}

TEST(RuntimeBackendsTest, RealBackendsMadeBeforehandWorkAsTheRuntimesOwn) {
  TempFolder folder;
  testing::write_file(folder.path() + "/doc.txt", "document");
  RuntimeOptions options;
  options.settings_backend = std::make_shared<SqliteSettings>(folder.path() + "/tool.sqlite");
  options.persistent_data_path = folder.path();  // the runtime makes the files backend itself
  options.web_backend = std::make_shared<CurlWeb>(WebOptions{5, 5, 1024});
  options.echo_log = false;
  {
    Runtime runtime(std::move(options));
    settings().set_string("StartAppID", "204");
    // A file address lets the real web backend run without a server.
    auto request = web().get("file://" + folder.path() + "/doc.txt");
    // Nothing is finished before the first step. The loop below stops after 100 frames, so a
    // request that never ends fails the text check instead of hanging the test.
    EXPECT_FALSE(request->is_done());
    // The handed-in CurlWeb is polled by the frame loop, as the runtime's own would be.
    for (int frame = 0; frame < 100 && !request->is_done(); ++frame) runtime.step(1.0 / 60);
    EXPECT_EQ(request->text(), "document");
    EXPECT_EQ(files().persistent_data_path(), folder.path());
  }
  // With a store handed in, the runtime must not create a settings file of its own in the
  // persistent folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/settings.sqlite"));
  // A new store opened on the same file after the runtime has ended finds the value, so it was
  // written to disk.
  EXPECT_EQ(SqliteSettings(folder.path() + "/tool.sqlite").get_string("StartAppID"), "204");
}

}  // namespace
}  // namespace fps

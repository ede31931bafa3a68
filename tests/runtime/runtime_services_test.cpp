// The services as game code reaches them through a running runtime.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/routines.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/web.h"
#include "runtime/testing.h"
#include "runtime/testing_loopback_server.h"

namespace fps {
namespace {

TEST(RuntimeServicesTest, SettingsPersistAcrossRuntimesSharingTheFolder) {
  TempFolder folder;
  TestRuntimeOptions options;
  options.persistent_data_path = folder.path();
  {
    TestRuntime first(options);
    settings().set_int("UnlockedLevels", 4);
    settings().set_string("StartAppID", "204");
  }
  TestRuntime second(options);
  EXPECT_EQ(settings().get_int("UnlockedLevels"), 4);
  EXPECT_EQ(settings().get_string("StartAppID"), "204");
  EXPECT_EQ(settings().get_int("StartAppID", -1), -1);  // a text read as an integer
}

TEST(RuntimeServicesTest, AWebRequestCompletesOnlyThroughTheFrameLoop) {
  LoopbackServer server;
  server.respond("/doc.txt", 200, "document", "text/plain");
  TestRuntime rt;
  struct Fetcher : Component {
    std::string url;
    std::string body;
    long frame_done = 0;
    Routine fetch() {
      auto request = web().get(url);
      co_await wait_for(request);
      body = request->text();
      frame_done = frame_count();
    }
  };
  auto fetcher = create_object("fetcher")->add_component<Fetcher>();
  fetcher->url = server.url("/doc.txt");
  fetcher->start_routine(fetcher->fetch());
  // However long the server has had, nothing arrives between frames: what the routine saw
  // after the last step is what it sees now.
  ASSERT_TRUE(rt.run_until([&] { return server.request_count("/doc.txt") == 1; }));
  std::string seen = fetcher->body;
  long frames_before = frame_count();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fetcher->body, seen);
  ASSERT_TRUE(rt.run_until([&] { return !fetcher->body.empty(); }));
  EXPECT_EQ(fetcher->body, "document");
  if (seen.empty()) {
    EXPECT_GT(fetcher->frame_done, frames_before);
  }
}

TEST(RuntimeServicesTest, TheSeedOfTheRunDecidesTheRandomNumbers) {
  auto draw = [](std::uint64_t seed) {
    TestRuntimeOptions options;
    options.seed = seed;
    TestRuntime rt(options);
    std::vector<float> numbers;
    for (int i = 0; i < 5; ++i) numbers.push_back(random_range(0.0f, 10.0f));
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
  rt->input().press_back();
  rt->input().tap({10, 20});
  rt.step(2);
  EXPECT_EQ(reader->seen, (std::vector<std::pair<bool, std::size_t>>{{true, 1}, {false, 0}}));
}

TEST(RuntimeServicesTest, TheDeviceIsTheRunsSimulatedDevice) {
  TestRuntime rt;
  EXPECT_EQ(device().platform(), RuntimePlatform::Android);
  device().open_url("market://details?id=com.fps.shooter");
  EXPECT_EQ(rt.device().opened_urls().size(), 1u);
  EXPECT_TRUE(rt.log().contains("device: open url market://details?id=com.fps.shooter"));
}

}  // namespace
}  // namespace fps

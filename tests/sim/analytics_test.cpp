/*
 * Checks how the Flurry singleton starts a session: which keys it accepts, which of its two key
 * arguments the runtime platform picks, and what reaches the log. A TestRuntime must exist before
 * Flurry::instance() is used, and the instance answers for the innermost live runtime. The tests
 * judge the outcome by the returned Status, started() and api_key().
 */
#include "platform/analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/testing.h"

namespace fps {
namespace {

using analytics::Flurry;

constexpr const char* kGoodKey = "ABCDE12345FGHIJ67890";

// error is a piece to be found in the status text, not the whole message.
struct KeyCase {
  std::string key;
  bool ok;
  std::string error;
};

TEST(AnalyticsTest, OnlyAWellFormedKeyStartsASession) {
  const std::vector<KeyCase> cases = {
      {kGoodKey, true, ""},
      {"00000000000000000000", true, ""},
      {"", false, "Flurry: the API key is empty"},
      {"ABCDE12345FGHIJ6789", false, "malformed"},    // 19 characters
      {"ABCDE12345FGHIJ678901", false, "malformed"},  // 21
      {"abcde12345fghij67890", false, "malformed"},   // small letters
      {"ABCDE12345-GHIJ67890", false, "malformed"},
      {" ABCDE12345FGHIJ6789", false, "malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case needs its own runtime, because a session started by one case would make the next
    // start fail.
    TestRuntime rt;
    // The key goes in as the second, Android argument, so these cases rely on the test runtime's
    // default platform reading that one.
    Status status = Flurry::instance().start_session("", c.key);
    EXPECT_EQ(status.ok(), c.ok);
    EXPECT_NE(status.error().find(c.error), std::string::npos) << status.error();
    EXPECT_EQ(Flurry::instance().started(), c.ok);
    EXPECT_EQ(Flurry::instance().api_key(), c.ok ? c.key : "");
  }
}

struct PlatformCase {
  RuntimePlatform platform;
  std::string ios_key;
  std::string android_key;
  bool ok;
};

TEST(AnalyticsTest, ThePlatformChoosesWhichKeyCounts) {
  const std::string other = "ZZZZZ99999ZZZZZ99999";
  const std::vector<PlatformCase> cases = {
      {RuntimePlatform::Android, "", kGoodKey, true},
      {RuntimePlatform::Android, kGoodKey, "", false},
      {RuntimePlatform::IPhonePlayer, kGoodKey, "", true},
      {RuntimePlatform::IPhonePlayer, "", kGoodKey, false},
      {RuntimePlatform::LinuxPlayer, kGoodKey, kGoodKey, false},
      {RuntimePlatform::WindowsPlayer, kGoodKey, kGoodKey, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    TestRuntime rt;
    rt.device().set_platform(c.platform);
    EXPECT_EQ(Flurry::instance().start_session(c.ios_key, c.android_key).ok(), c.ok);
    EXPECT_EQ(Flurry::instance().api_key(), c.ok ? kGoodKey : "");
  }
  // Both keys are well formed here, so the result shows which argument was picked and not merely
  // which one was valid.
  TestRuntime rt;
  rt.device().set_platform(RuntimePlatform::IPhonePlayer);
  ASSERT_TRUE(Flurry::instance().start_session(kGoodKey, other).ok());
  EXPECT_EQ(Flurry::instance().api_key(), kGoodKey);
}

TEST(AnalyticsTest, TheFirstSessionStaysAndTheKeyIsNeverLoggedInTheClear) {
  TestRuntime rt;
  ASSERT_TRUE(Flurry::instance().start_session(kGoodKey, kGoodKey).ok());
  Status again = Flurry::instance().start_session("ZZZZZ99999ZZZZZ99999", "ZZZZZ99999ZZZZZ99999");
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Flurry: a session has already started");
  EXPECT_EQ(Flurry::instance().api_key(), kGoodKey);
  // Masking keeps the last four characters, so ABCDE12345FGHIJ67890 is logged as ****7890.
  EXPECT_TRUE(rt.log().contains("[sim] Flurry session started with key ****7890"));
  for (const auto& line : rt.log().lines()) EXPECT_EQ(line.find(kGoodKey), std::string::npos) << line;
}

TEST(AnalyticsTest, EachRunHasItsOwnUnstartedPlugin) {
  TestRuntime first;
  ASSERT_TRUE(Flurry::instance().start_session(kGoodKey, kGoodKey).ok());
  {
    // The inner runtime hides the outer one until this block ends, after which the first session
    // is visible again.
    TestRuntime second;
    EXPECT_FALSE(Flurry::instance().started());
    EXPECT_EQ(Flurry::instance().api_key(), "");
    EXPECT_FALSE(Flurry::instance().start_session("", "").ok());
    EXPECT_FALSE(Flurry::instance().started());
  }
  EXPECT_TRUE(Flurry::instance().started());
}

}  // namespace
}  // namespace fps

#include "runtime/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fps {
namespace {

// Reads taps as (x, y) pairs so whole frames compare at once.
std::vector<std::pair<float, float>> points(const Input& input) {
  std::vector<std::pair<float, float>> out;
  for (const auto& tap : input.taps()) out.emplace_back(tap.x, tap.y);
  return out;
}

TEST(ScriptedInput, NothingHappensBeforeAnyEvent) {
  ScriptedInput input;
  EXPECT_FALSE(input.back_key_released());
  EXPECT_TRUE(input.taps().empty());
  input.begin_frame();
  EXPECT_FALSE(input.back_key_released());
  EXPECT_TRUE(input.taps().empty());
}

// One frame of a script: what the test queues before the frame starts, and what the
// frame then reports.
struct ScriptFrame {
  int backs = 0;                                // press_back() calls queued for this frame
  std::vector<std::pair<float, float>> queued;  // tap() calls queued for this frame
  bool expect_back = false;
  std::vector<std::pair<float, float>> expect_taps;
};

TEST(ScriptedInput, EachFrameReportsExactlyWhatWasQueuedForIt) {
  const std::vector<ScriptFrame> script = {
      {0, {}, false, {}},
      {1, {}, true, {}},
      {0, {}, false, {}},  // the back key is not held over into the next frame
      {0, {{10, 20}}, false, {{10, 20}}},
      {0, {{1, 2}, {3, 4}, {1, 2}}, false, {{1, 2}, {3, 4}, {1, 2}}},  // order and repeats kept
      {3, {{5, 6}}, true, {{5, 6}}},  // several releases in one frame are one release
      {0, {}, false, {}},
  };
  ScriptedInput input;
  for (std::size_t frame = 0; frame < script.size(); ++frame) {
    const auto& step = script[frame];
    for (int i = 0; i < step.backs; ++i) input.press_back();
    for (const auto& [x, y] : step.queued) input.tap(ScreenPoint{x, y});
    // Queued events are invisible until the frame begins.
    if (frame > 0) {
      EXPECT_EQ(input.back_key_released(), script[frame - 1].expect_back) << "frame " << frame;
      EXPECT_EQ(points(input), script[frame - 1].expect_taps) << "frame " << frame;
    }
    input.begin_frame();
    EXPECT_EQ(input.back_key_released(), step.expect_back) << "frame " << frame;
    EXPECT_EQ(points(input), step.expect_taps) << "frame " << frame;
  }
}

TEST(ScriptedInput, EventsQueuedDuringAFrameWaitForTheNext) {
  ScriptedInput input;
  input.tap({1, 1});
  input.begin_frame();
  const std::vector<ScreenPoint>& current = input.taps();
  // What a component does while the frame runs, e.g. a scripted player reacting.
  input.tap({2, 2});
  input.press_back();
  EXPECT_EQ(points(input), (std::vector<std::pair<float, float>>{{1, 1}}));
  EXPECT_EQ(current.size(), 1u);
  EXPECT_FALSE(input.back_key_released());

  input.begin_frame();
  EXPECT_EQ(points(input), (std::vector<std::pair<float, float>>{{2, 2}}));
  EXPECT_TRUE(input.back_key_released());

  input.begin_frame();
  EXPECT_TRUE(input.taps().empty());
  EXPECT_FALSE(input.back_key_released());
}

TEST(ScriptedInput, AnswersThroughTheInputInterface) {
  ScriptedInput scripted;
  Input& input = scripted;
  scripted.press_back();
  scripted.tap({320, 240});
  scripted.begin_frame();
  EXPECT_TRUE(input.back_key_released());
  ASSERT_EQ(input.taps().size(), 1u);
  EXPECT_EQ(input.taps()[0].x, 320);
  EXPECT_EQ(input.taps()[0].y, 240);
}

}  // namespace
}  // namespace fps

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
      {3, {{5, 6}}, true, {{5, 6}}},                                   // several releases in one frame are one release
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

// Fingers: what each frame reports, which ends make taps, and events that cannot be right.
TEST(ScriptedInput, FingersComeInOrderAndOnlyUnclaimedOnesEndAsTaps) {
  using Phase = TouchEvent::Phase;
  ScriptedInput input;
  auto touches = [&] {
    std::vector<std::pair<int, Phase>> out;
    for (const TouchEvent& e : input.touches()) out.emplace_back(e.id, e.phase);
    return out;
  };
  // A finger down and up within one frame was claimed by nothing: a tap where it was lifted.
  input.touch({1, Phase::Began, {10, 10}});
  input.touch({1, Phase::Ended, {12, 14}});
  input.begin_frame();
  EXPECT_EQ(touches(), (std::vector<std::pair<int, Phase>>{{1, Phase::Began}, {1, Phase::Ended}}));
  EXPECT_EQ(points(input), (std::vector<std::pair<float, float>>{{12, 14}}));

  // Two fingers down; a control claims finger 2 in the frame it begins.
  input.touch({2, Phase::Began, {100, 100}});
  input.touch({3, Phase::Began, {500, 100}});
  input.tap({7, 7});
  input.begin_frame();
  input.claim_touch(2);
  input.claim_touch(9);  // a finger that is not down: nothing happens
  EXPECT_EQ(input.fingers_down(), 2);
  EXPECT_EQ(points(input), (std::vector<std::pair<float, float>>{{7, 7}}));

  // Lost or doubled events are dropped: a second Began, a Moved or Ended of no finger.
  input.touch({2, Phase::Began, {0, 0}});
  input.touch({8, Phase::Moved, {0, 0}});
  input.touch({8, Phase::Ended, {0, 0}});
  input.touch({2, Phase::Moved, {120, 110}});
  input.touch({2, Phase::Ended, {120, 110}});
  input.touch({3, Phase::Ended, {505, 100}});
  input.begin_frame();
  EXPECT_EQ(touches(), (std::vector<std::pair<int, Phase>>{{2, Phase::Moved}, {2, Phase::Ended}, {3, Phase::Ended}}));
  // The claimed finger makes no tap; the unclaimed one does, after the queued taps.
  EXPECT_EQ(points(input), (std::vector<std::pair<float, float>>{{505, 100}}));
  EXPECT_EQ(input.fingers_down(), 0);

  // An id can be used again once its finger is lifted.
  input.touch({2, Phase::Began, {1, 1}});
  input.begin_frame();
  EXPECT_EQ(touches(), (std::vector<std::pair<int, Phase>>{{2, Phase::Began}}));
  input.begin_frame();
  EXPECT_TRUE(input.touches().empty());
  EXPECT_TRUE(input.taps().empty());
}

}  // namespace
}  // namespace fps

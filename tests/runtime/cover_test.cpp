// Another activity in front of the app (Runtime::add_cover): no frame runs behind it, only
// the real clock goes on, and the first frame after hears what happened in between.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/routines.h"
#include "platform/time.h"
#include "runtime/audio_system.h"
#include "runtime/testing.h"
#include "tests/runtime/probe.h"

namespace fps {
namespace {

class Host : public Component {};

class CoverTest : public ::testing::Test {
 protected:
  CoverTest() {
    rt->add_cover([this] { return in_front; }, [this] { ++meanwhile; });
    probe = create_object("probe")->add_component<testing::Probe>(journal, "p");
    host = create_object("host")->add_component<Host>();
    rt.step();
  }

  Routine real_wait(double seconds) {
    co_await wait_real_seconds(static_cast<float>(seconds));
    trace.push_back("real wait over at frame " + std::to_string(frame_count()));
  }

  BareTestRuntime rt;
  std::shared_ptr<testing::Journal> journal = std::make_shared<testing::Journal>();
  Ref<testing::Probe> probe;
  Ref<Host> host;
  bool in_front = false;
  int meanwhile = 0;
  std::vector<std::string> trace;
};

TEST_F(CoverTest, BehindTheCoverNoFrameRunsAndOnlyTheRealClockGoesOn) {
  host->invoke([&] { trace.push_back("timed call"); }, 0.5f);
  host->start_routine(real_wait(2));
  rt->post([&] { trace.push_back("posted at frame " + std::to_string(frame_count())); });
  const long frames = frame_count();
  const double game = game_time();
  const double real = real_time();
  const int on_frames = probe->frames;

  in_front = true;
  EXPECT_TRUE(activity_in_front());
  rt.advance(5);
  EXPECT_EQ(frame_count(), frames);
  EXPECT_EQ(game_time(), game);
  EXPECT_NEAR(real_time(), real + 5, 1e-6);
  EXPECT_EQ(probe->frames, on_frames);
  EXPECT_TRUE(trace.empty());  // no timed call, routine or queued work ran
  EXPECT_EQ(meanwhile, 300);   // what the activity does by itself ran every step

  in_front = false;
  rt.step();
  EXPECT_EQ(frame_count(), frames + 1);
  // The frame after counts its own time only: game time did not jump by the 5 s.
  EXPECT_NEAR(game_time(), game + 1.0 / 60, 1e-6);
  EXPECT_EQ(probe->frames, on_frames + 1);
  // Work queued before and the real-time wait that came due run in that first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"posted at frame " + std::to_string(frames + 1),
                                             "real wait over at frame " + std::to_string(frames + 1)}));
  rt.advance(0.5);
  EXPECT_EQ(trace.back(), "timed call");  // after half a second of game time
}

TEST_F(CoverTest, SoundsStandBehindTheCoverWithoutTouchingTheGamesPause) {
  AudioSystem& audio = rt->audio();
  rt.step();
  const double clock = audio.clock();
  in_front = true;
  rt.advance(2);
  EXPECT_EQ(audio.clock(), clock);
  EXPECT_TRUE(audio.silent());
  EXPECT_FALSE(audio_paused());  // the game's own pause is its own
  in_front = false;
  rt.step();
  EXPECT_NEAR(audio.clock(), clock + 1.0 / 60, 1e-9);
  EXPECT_FALSE(audio.silent());
}

TEST_F(CoverTest, InputGivenBehindTheCoverNeverReachesTheGame) {
  in_front = true;
  rt->input().press_back();
  rt->input().tap({640, 360});
  rt.step();
  in_front = false;
  rt.step();
  EXPECT_FALSE(rt->input().back_key_released());
  EXPECT_TRUE(rt->input().taps().empty());
}

}  // namespace
}  // namespace fps

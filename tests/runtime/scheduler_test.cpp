// Timed calls and waiting routines against game time, real time and the object lifecycle.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform/engine.h"
#include "platform/routines.h"
#include "platform/time.h"
#include "platform/web.h"
#include "runtime/testing.h"

namespace fps {
namespace {

// Steps a bare runtime through frames of known length and checks when timed calls and routines
// run. The tests start work on a plain component, let it append to a shared trace, and compare
// whole sequences, so a wrong order or an extra run shows up. Timed calls and wait_seconds follow
// game time, which the time scale slows or freezes; wait_real_seconds does not. step runs frames
// of 1/60 s unless given a length, and advance passes a number of seconds.
class Host : public Component {};

// The fixture needs its runtime before any object is made.
class Scheduling : public ::testing::Test {
 protected:
  BareTestRuntime rt;
  // Members are initialized in the order of their declaration, so this line must stay below the
  // runtime.
  Ref<Host> host = create_object("host")->add_component<Host>();
  std::vector<std::string> trace;

  // Writes "begin" before any wait and then one numbered entry after each wait. The parameters are
  // taken by value because they have to live in the coroutine's frame, long after the caller's
  // temporaries are gone.
  Routine recorder(std::string name, Wait first, int rounds = 1) {
    trace.push_back(name + ":begin");
    for (int i = 0; i < rounds; ++i) {
      // A fresh copy for each round leaves the original unused for the next one.
      co_await Wait(first);
      trace.push_back(name + ":" + std::to_string(i));
    }
  }
};

TEST_F(Scheduling, TimedCallRunsAfterItsGameSecondsAndNotBefore) {
  host->invoke([&] { trace.push_back("ran"); }, 0.5f);
  EXPECT_TRUE(host->is_invoking());
  // 0.45 s is short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s.
  rt.advance(0.45);
  EXPECT_TRUE(trace.empty());
  rt.advance(0.1);
  EXPECT_EQ(trace, (std::vector<std::string>{"ran"}));
  EXPECT_FALSE(host->is_invoking());
}

TEST_F(Scheduling, TimedCallWaitsWhileTheTimeScaleIsZero) {
  host->invoke([&] { trace.push_back("ran"); }, 0.1f);
  set_time_scale(0);
  // Five seconds pass for the real clock and none for game time, so the 0.1 s delay has not begun
  // to run down.
  rt.advance(5);
  EXPECT_TRUE(trace.empty());
  set_time_scale(1);
  rt.advance(0.2);
  EXPECT_EQ(trace.size(), 1u);
}

// Timed calls differ from routines here: deactivating the object stops its routines but leaves its
// calls pending.
TEST_F(Scheduling, TimedCallKeepsRunningWhileItsObjectIsInactive) {
  host->invoke([&] { trace.push_back("ran"); }, 0.2f);
  host->object().set_active(false);
  rt.advance(0.5);
  EXPECT_EQ(trace.size(), 1u);
}

TEST_F(Scheduling, TimedCallNeverRunsAfterItsObjectIsDestroyed) {
  host->invoke([&] { trace.push_back("ran"); }, 0.2f);
  destroy(host->object().ref());
  rt.advance(1);
  EXPECT_TRUE(trace.empty());
}

// Both calls have the same delay, so if the cancelled one were still pending it would show up
// beside the new one.
TEST_F(Scheduling, CancelInvokeDropsPendingCallsButNotLaterOnes) {
  host->invoke([&] { trace.push_back("old"); }, 0.2f);
  host->cancel_invoke();
  EXPECT_FALSE(host->is_invoking());
  host->invoke([&] { trace.push_back("new"); }, 0.2f);
  rt.advance(0.5);
  EXPECT_EQ(trace, (std::vector<std::string>{"new"}));
}

// The call due later is registered first, so the order of registration cannot produce the expected
// result. A zero delay call made by a running call waits for the next frame, which keeps a call
// that repeats itself from holding up one frame for ever.
TEST_F(Scheduling, TimedCallsRunInDueOrderAndAZeroDelayCallFromOneWaitsAFrame) {
  host->invoke([&] { trace.push_back("b"); }, 0.2f);
  host->invoke(
      [&] {
        trace.push_back("a");
        host->invoke([&] { trace.push_back("c"); }, 0);
      },
      0.1f);
  rt.step(6);  // 0.1 s
  EXPECT_EQ(trace, (std::vector<std::string>{"a"}));
  rt.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "c"}));
  rt.advance(0.2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(Scheduling, RoutineRunsAtOnceUpToItsFirstWait) {
  host->start_routine(recorder("r", next_frame()));
  // Already there before any step, as start_routine runs the body up to its first co_await.
  EXPECT_EQ(trace, (std::vector<std::string>{"r:begin"}));
  rt.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"r:begin", "r:0"}));
  EXPECT_EQ(rt->scheduler().waiting_routines(), 0u);
}

// After a real second at scale zero the game wait still has its full second to go, which the
// second advance supplies.
TEST_F(Scheduling, GameTimeWaitsStallAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
  set_time_scale(0);
  host->start_routine(recorder("game", wait_seconds(1)));
  host->start_routine(recorder("real", wait_real_seconds(1)));
  rt.advance(1.05);
  EXPECT_EQ(trace, (std::vector<std::string>{"game:begin", "real:begin", "real:0"}));
  set_time_scale(1);
  rt.advance(1.05);
  EXPECT_EQ(trace.back(), "game:0");
}

// Three waits of zero seconds take three frames, giving the begin entry plus three numbered ones.
TEST_F(Scheduling, EveryWaitLastsAtLeastOneFrame) {
  host->start_routine(recorder("zero", wait_seconds(0), 3));
  rt.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"zero:begin", "zero:0"}));
  rt.step(2);
  EXPECT_EQ(trace.size(), 4u);
}

TEST_F(Scheduling, RoutineStopsWhenItsObjectIsDeactivatedAndDoesNotComeBack) {
  host->start_routine(recorder("r", wait_real_seconds(0.5f)));
  host->object().set_active(false);
  // The routine is dropped within set_active, before any frame runs.
  EXPECT_EQ(rt->scheduler().waiting_routines(), 0u);
  host->object().set_active(true);
  rt.advance(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"r:begin"}));
}

TEST_F(Scheduling, DisablingTheComponentAloneDoesNotStopItsRoutines) {
  host->start_routine(recorder("r", next_frame()));
  // What counts for a routine is whether its object is active, not whether its component is
  // enabled.
  host->set_enabled(false);
  rt.step();
  EXPECT_EQ(trace.back(), "r:0");
}

TEST_F(Scheduling, RoutineStopsWithItsObjectAndWithStopAllRoutines) {
  auto other = create_object("other")->add_component<Host>();
  host->start_routine(recorder("a", next_frame(), 10));
  other->start_routine(recorder("b", next_frame(), 10));
  rt.step();
  // Stops the routines of this component only; the one on the other object goes on until its
  // object is gone.
  host->stop_all_routines();
  destroy(other->object().ref());
  rt.step(3);
  // The destroyed object still runs in the frame of the destroy call, then never again.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:begin", "b:begin", "a:0", "b:0", "b:1"}));
}

TEST_F(Scheduling, RoutineOnAnInactiveObjectDoesNotStart) {
  host->object().set_active(false);
  host->start_routine(recorder("r", next_frame()));
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(rt.log().contains("Routine not started: object 'host' is inactive"));
}

TEST_F(Scheduling, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  // A coroutine lambda reads its captures through the closure object, so the closure is kept in a
  // named variable that outlives the routine.
  auto self_stopping = [&]() -> Routine {
    trace.push_back("before");
    host->object().set_active(false);
    trace.push_back("after");  // the current step finishes
    co_await next_frame();
    trace.push_back("never");
  };
  host->start_routine(self_stopping());
  rt.step(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
}

// The condition is not tested when the wait begins: three frames give exactly three checks, and
// the routine resumes in the frame whose check returns true.
TEST_F(Scheduling, WaitUntilChecksOncePerFrame) {
  int checks = 0;
  bool open = false;
  host->start_routine(recorder("r", wait_until([&] {
                                 ++checks;
                                 return open;
                               })));
  rt.step(3);
  EXPECT_EQ(checks, 3);
  open = true;
  rt.step();
  EXPECT_EQ(trace.back(), "r:0");
}

TEST_F(Scheduling, TenThousandWaitingRoutinesResumeInTheOrderTheyWaited) {
  std::vector<int> order;
  // The number is a parameter and so is copied into each coroutine, while the list is captured by
  // reference.
  auto waiter = [&](int i) -> Routine {
    co_await wait_seconds(i % 2 == 0 ? 0.1f : 0.05f);
    order.push_back(i);
  };
  for (int i = 0; i < 10000; ++i) host->start_routine(waiter(i));
  EXPECT_EQ(rt->scheduler().waiting_routines(), 10000u);
  rt.step(10);  // 0.166 s: all due, odd ones first as they came due in an earlier frame
  ASSERT_EQ(order.size(), 10000u);
  // The 5000 odd waiters fill positions 0 to 4999, from 1 to 9999, and the even ones follow from
  // position 5000, starting with 0.
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[4999], 9999);
  EXPECT_EQ(order[5000], 0);
}

TEST(TimeTest, TimeScaleChangeCountsFromTheNextFrameAndStepsAreClamped) {
  BareTestRuntime rt;
  struct Sampler : Component {
    std::vector<float> deltas;
    void on_frame() override {
      deltas.push_back(delta_time());
      // Changes the scale in the middle of a frame; the delta already given for this frame stays
      // as it was.
      if (deltas.size() == 1) set_time_scale(0.5f);
    }
  };
  auto sampler = create_object("s")->add_component<Sampler>();
  rt.step(1, 0.1);   // scale 1: 0.1, then sets 0.5
  rt.step(1, 0.1);   // 0.05
  rt.step(1, 10.0);  // clamped to the maximum step (1/3 s), times 0.5
  ASSERT_EQ(sampler->deltas.size(), 3u);
  EXPECT_FLOAT_EQ(sampler->deltas[0], 0.1f);
  EXPECT_FLOAT_EQ(sampler->deltas[1], 0.05f);
  EXPECT_FLOAT_EQ(sampler->deltas[2], 0.5f / 3);
  EXPECT_NEAR(real_time(), 10.2, 1e-9);  // real time is not clamped
  EXPECT_EQ(frame_count(), 3);
}

TEST(MainThreadQueueTest, WorkPostedFromAnotherThreadRunsInTheNextFrame) {
  BareTestRuntime rt;
  int ran = 0;
  // Joining first means the counter is read with no other thread running. It is still 0 then, so
  // posting does not run the work on the posting thread.
  std::thread([&] { rt->post([&] { ++ran; }); }).join();
  EXPECT_EQ(ran, 0);
  rt.step();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

TEST_F(Scheduling, NothingInGameTimeRunsWhileFrozenNotEvenWithoutDelay) {
  set_time_scale(0);
  // A new scale counts from the next frame, so this step makes sure that time is frozen before
  // anything is scheduled.
  rt.step();
  host->invoke([&] { trace.push_back("call"); }, 0);
  host->start_routine(recorder("wait", wait_seconds(0)));
  rt.step(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"wait:begin"}));
  set_time_scale(1);
  rt.step(2);
  EXPECT_EQ(trace.size(), 3u);
}

// The condition adds a routine to the scheduler while the scheduler is working through its waits,
// which must neither upset that pass nor lose the wait being checked.
TEST_F(Scheduling, AConditionMayStartARoutine) {
  auto idle = []() -> Routine { co_await next_frame(); };
  int checks = 0;
  host->start_routine(recorder("r", wait_until([&] {
                                 host->start_routine(idle());
                                 return ++checks == 3;
                               })));
  rt.step(5);
  EXPECT_EQ(trace.back(), "r:0");
}

TEST_F(Scheduling, CancelledCallsLetGoOfWhatTheyCaptured) {
  auto payload = std::make_shared<int>(1);
  // With game time frozen no call ever comes due, so cancelled ones can leave the queue only by
  // being swept.
  set_time_scale(0);
  for (int i = 0; i < 1000; ++i) {
    host->cancel_invoke();
    host->invoke([p = payload] {}, 5);
    rt.step();
  }
  host->cancel_invoke();
  // The count includes the test's own pointer and any cancelled calls not swept yet; without
  // sweeping it would approach 1000.
  EXPECT_LT(payload.use_count(), 100);  // swept in batches, not kept until due
  EXPECT_LT(rt->scheduler().pending_timed_calls(), 100u);
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

TEST_F(Scheduling, AStoppedRoutineLetsGoOfItsGameTimeWaitAtOnce) {
  set_time_scale(0);
  rt.step();
  auto payload = std::make_shared<int>(1);
  // The payload is held as a parameter in the coroutine's frame, so its use count shows whether
  // that frame has been destroyed.
  auto waiter = [](std::shared_ptr<int>) -> Routine { co_await wait_seconds(1); };
  for (int i = 0; i < 5000; ++i) {
    host->stop_all_routines();
    host->start_routine(waiter(payload));
    host->start_routine(recorder("real", wait_real_seconds(1e6f)));
  }
  host->stop_all_routines();
  trace.clear();
  // Exactly one owner, unlike the bound on the next line: stopping destroys the routine's frame at
  // once, while its entry in the wait queue may linger until a sweep. The loop queued 10000 waits
  // in all.
  EXPECT_EQ(payload.use_count(), 1);
  EXPECT_LT(rt->scheduler().queued_waits(), 200u);  // swept in batches, not kept until due
  // What waits on is still right after the sweeps.
  host->start_routine(recorder("after", wait_seconds(0.1f)));
  set_time_scale(1);
  rt.advance(0.2);
  EXPECT_EQ(trace, (std::vector<std::string>{"after:begin", "after:0"}));
}

TEST_F(Scheduling, AWaitOfAWholeNumberOfFramesEndsInThatFrame) {
  // 0.1f is a little more than 0.1, and six steps of 1/60 s a little less: the wait still
  // ends in the sixth frame, and so does a timed call of the same length.
  host->start_routine(recorder("real", wait_real_seconds(0.1f), 3));
  host->start_routine(recorder("game", wait_seconds(0.1f)));
  host->invoke([&] { trace.push_back("call"); }, 0.1f);
  rt.step(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"real:begin", "game:begin"}));
  rt.step(1);
  // Timed calls run before routines within a frame, although this one was scheduled last.
  EXPECT_EQ(trace, (std::vector<std::string>{"real:begin", "game:begin", "call", "real:0", "game:0"}));
  // Twelve more frames make eighteen, which is three waits of six frames, so no round has slipped
  // by a frame.
  rt.step(12);
  EXPECT_EQ(trace.back(), "real:2");
}

// Frozen means a time scale of zero. A frame of no length at scale 1 still lets work without delay
// come due.
TEST_F(Scheduling, AZeroSecondStepIsNotFrozenTime) {
  rt.step();
  host->invoke([&] { trace.push_back("call"); }, 0);
  host->start_routine(recorder("wait", wait_seconds(0)));
  rt.step(1, 0.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"wait:begin", "call", "wait:0"}));
}

TEST(TimeTest, StepsAndTimeScalesThatAreNotFiniteNumbersAreRejected) {
  BareTestRuntime rt;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  rt.step(1, 0.5);
  for (double bad : {inf, -inf, nan, -1.0}) {
    rt.step(1, bad);  // counts as a zero-second frame
    EXPECT_EQ(unscaled_delta_time(), 0.0f) << bad;
  }
  // One good step and four bad ones: a rejected length still counts as a frame, but adds nothing
  // to either clock.
  EXPECT_EQ(frame_count(), 5);
  EXPECT_NEAR(real_time(), 0.5, 1e-9);
  EXPECT_NEAR(game_time(), 1.0 / 3, 1e-6);  // the first step was clamped to the maximum step
  struct Case {
    float scale;
    float expected;
  };
  // The cases build on each other: infinity and NaN leave the scale at the 2 set just before, a
  // negative one becomes 0, and 0.25 is taken as it is.
  for (Case c : {Case{2, 2}, Case{std::numeric_limits<float>::infinity(), 2},
                 Case{std::numeric_limits<float>::quiet_NaN(), 2}, Case{-3, 0}, Case{0.25f, 0.25f}}) {
    set_time_scale(c.scale);
    EXPECT_EQ(time_scale(), c.expected) << c.scale;
  }
  rt.step(1, 0.1);
  // One NaN or infinity added to the clock would stay in it for good, so this checks the sum after
  // all the bad values.
  EXPECT_TRUE(std::isfinite(game_time()));
  // The step of 0.1 s times the last accepted scale, 0.25.
  EXPECT_FLOAT_EQ(delta_time(), 0.025f);
}

// Steps near the largest double would add up to an infinite real clock, after which every
// real-time wait ends at once; a step counts for a day at most.
TEST_F(Scheduling, AStepCountsForADayAtMostSoTheRealClockStaysFinite) {
  host->start_routine(recorder("real", wait_real_seconds(3 * 86400.0f)));
  for (int i = 0; i < 2; ++i) rt.step(1, std::numeric_limits<double>::max());
  EXPECT_TRUE(std::isfinite(real_time()));
  EXPECT_DOUBLE_EQ(real_time(), 2 * 86400.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"real:begin"}));  // two days of three
  host->start_routine(recorder("short", wait_real_seconds(1)));
  rt.step(1, 0.5);
  EXPECT_EQ(trace.back(), "short:begin");  // a one-second wait still takes its second
  rt.step(1, 86400);                       // a day is counted in full, and not logged
  EXPECT_EQ(trace, (std::vector<std::string>{"real:begin", "short:begin", "real:0", "short:0"}));
  EXPECT_EQ(rt.log().count("step of 1.79769e+308 s cut to 86400 s: the longest step is a day"), 2);
}

// Only real changes are logged: setting 1 at the start and the second 0 write nothing. The -2 is
// logged as the 0 it becomes.
TEST(TimeTest, TimeScaleChangesAreLogged) {
  BareTestRuntime rt;
  set_time_scale(1);  // no change
  set_time_scale(0);
  set_time_scale(0);
  set_time_scale(0.5f);
  set_time_scale(1.0f / 3);
  set_time_scale(-2);
  EXPECT_EQ(rt.log().lines(),
            (std::vector<std::string>{"time scale: 0", "time scale: 0.5", "time scale: 0.333333", "time scale: 0"}));
}

}  // namespace
}  // namespace fps

// Events with subscriptions that can be removed: tokens, raising over a copy of the list,
// subscriptions that end with their component, and one event per runtime.

#include "platform/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/process_static.h"
#include "runtime/testing.h"

namespace fps {
namespace {

class EventTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;
  Event<int> event;
  std::vector<std::string> calls;

  Event<int>::Handler record(std::string name) {
    return [this, name](int value) { calls.push_back(name + std::to_string(value)); };
  }
};

TEST_F(EventTest, HandlersRunInSubscriptionOrderUntilUnsubscribed) {
  auto a = event.subscribe(record("a"));
  auto b = event.subscribe(record("b"));
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0u);
  event.raise(1);
  EXPECT_TRUE(event.unsubscribe(a));
  EXPECT_FALSE(event.unsubscribe(a));
  EXPECT_FALSE(event.unsubscribe(0));
  event.raise(2);
  event.remove_all();
  event.raise(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_EQ(event.subscriber_count(), 0u);
}

TEST_F(EventTest, ChangesMadeDuringARaiseCountFromTheNextOne) {
  Event<int>::Token self = 0;
  Event<int>::Token later = 0;
  self = event.subscribe([&](int value) {
    calls.push_back("once" + std::to_string(value));
    event.unsubscribe(self);   // itself
    event.unsubscribe(later);  // one still to come in this raise: it runs this time
    event.subscribe(record("new"));
  });
  later = event.subscribe(record("later"));
  event.raise(1);
  event.raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"once1", "later1", "new2"}));
}

TEST_F(EventTest, ASubscriptionOwnedByAComponentEndsWhenItIsDestroyed) {
  struct Listener : Component {};
  auto kept = create_object("kept")->add_component<Listener>();
  auto doomed = create_object("doomed")->add_component<Listener>();
  auto payload = std::make_shared<int>(0);
  event.subscribe(kept, record("kept"));
  event.subscribe(doomed, [this, payload](int value) { calls.push_back("doomed" + std::to_string(value)); });
  doomed->object().set_active(false);  // inactive still hears it
  event.raise(1);
  destroy(doomed->object().ref());
  event.raise(2);  // destroying waits for the end of the frame
  rt.step();
  event.raise(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"kept1", "doomed1", "kept2", "doomed2", "kept3"}));
  EXPECT_EQ(event.subscriber_count(), 1u);
  EXPECT_EQ(payload.use_count(), 1);  // the handler is let go
  EXPECT_EQ(event.subscribe(doomed, record("late")), 0u);
}

TEST_F(EventTest, AHandlerThatDestroysAnotherSubscriberInARaiseStillReachesItThisFrame) {
  struct Listener : Component {};
  auto second = create_object("second")->add_component<Listener>();
  event.subscribe([&](int) {
    if (second) destroy(second->object().ref());
  });
  event.subscribe(second, record("second"));
  event.raise(1);
  rt.step();
  event.raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"second1"}));
}

// One per runtime, as a class's process-wide event is.
ProcessStatic<Event<bool>> videocomplete;

TEST(EventProcessStaticTest, EachRuntimeStartsWithoutSubscribers) {
  int heard = 0;
  {
    BareTestRuntime first;
    videocomplete->subscribe([&](bool) { ++heard; });
    videocomplete->raise(true);
  }
  BareTestRuntime second;
  EXPECT_EQ(videocomplete->subscriber_count(), 0u);
  videocomplete->raise(true);
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace fps

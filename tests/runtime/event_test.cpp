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

// Leaving many subscriptions one by one, in any order, keeps the others in their order,
// lets each handler go at once, and refuses a token twice.
TEST_F(EventTest, ManySubscriptionsLeaveInAnyOrderAndTheRestKeepTheirOrder) {
  std::vector<Event<int>::Token> tokens;
  auto held = std::make_shared<int>(0);
  for (int i = 0; i < 40; ++i) {
    tokens.push_back(event.subscribe([this, i, held](int) { calls.push_back(std::to_string(i)); }));
  }
  std::vector<int> left(40);
  for (int i = 0; i < 40; ++i) left[static_cast<std::size_t>(i)] = i;
  for (int i : {0, 1, 39, 20, 2, 3, 38, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23}) {
    EXPECT_TRUE(event.unsubscribe(tokens[static_cast<std::size_t>(i)])) << i;
    EXPECT_FALSE(event.unsubscribe(tokens[static_cast<std::size_t>(i)])) << i;
    std::erase(left, i);
    EXPECT_EQ(event.subscriber_count(), left.size());
  }
  calls.clear();
  event.raise(0);
  std::vector<std::string> expected;
  for (int i : left) expected.push_back(std::to_string(i));
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(held.use_count(), static_cast<long>(left.size()) + 1);  // the others' handlers are gone
  auto late = event.subscribe(record("late"));
  EXPECT_TRUE(event.unsubscribe(late));
  EXPECT_TRUE(event.unsubscribe(tokens[17]));
  EXPECT_EQ(event.subscriber_count(), left.size() - 1);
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

#include "platform/inline_function.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace fps {
namespace {

// A callable of each storage kind holding a shared token, so the test sees every copy made
// and every one let go.
struct Small {
  std::shared_ptr<int> token;
  int operator()(int n) const { return n + *token; }
};
struct Large {
  std::shared_ptr<int> token;
  std::array<char, 200> padding{};  // far past the inline room: lives on the heap
  int operator()(int n) const { return n * *token; }
};

template <class Callable>
void expect_copies_moves_and_releases(int expected_for_two) {
  auto token = std::make_shared<int>(3);
  {
    InlineFunction<int(int)> f = Callable{token};
    EXPECT_EQ(f(2), expected_for_two);
    EXPECT_EQ(token.use_count(), 2);

    InlineFunction<int(int)> copy = f;
    EXPECT_EQ(copy(2), expected_for_two);
    EXPECT_EQ(token.use_count(), 3);

    InlineFunction<int(int)> moved = std::move(f);
    EXPECT_FALSE(f);  // NOLINT(bugprone-use-after-move): a moved-from function is empty
    EXPECT_EQ(moved(2), expected_for_two);
    EXPECT_EQ(token.use_count(), 3);

    copy = moved;  // copy-assign over a live one lets the old callable go
    EXPECT_EQ(token.use_count(), 3);
    moved = nullptr;
    EXPECT_EQ(token.use_count(), 2);
    copy = InlineFunction<int(int)>{};
    EXPECT_EQ(token.use_count(), 1);
    copy = Callable{token};
  }
  EXPECT_EQ(token.use_count(), 1);  // every copy destroyed with its function
}

TEST(InlineFunctionTest, SmallAndLargeCallablesCopyMoveAndReleaseWhatTheyHold) {
  expect_copies_moves_and_releases<Small>(5);
  expect_copies_moves_and_releases<Large>(6);
}

TEST(InlineFunctionTest, EmptySourcesGiveAnEmptyFunction) {
  EXPECT_FALSE(InlineFunction<void()>{});
  EXPECT_FALSE(InlineFunction<void()>{std::function<void()>{}});
  void (*none)() = nullptr;
  EXPECT_FALSE(InlineFunction<void()>{none});
  EXPECT_TRUE(InlineFunction<void()>{[] {}});
}

TEST(InlineFunctionTest, ArgumentsPassAsDeclaredAndStateStaysWithEachCopy) {
  std::string seen;
  InlineFunction<void(const std::string&)> append = [&seen](const std::string& text) { seen += text; };
  append("a");
  append(std::string("b"));
  EXPECT_EQ(seen, "ab");

  InlineFunction<int()> counter = [n = 0]() mutable { return ++n; };
  EXPECT_EQ(counter(), 1);
  InlineFunction<int()> copy = counter;
  EXPECT_EQ(counter(), 2);
  EXPECT_EQ(copy(), 2);  // its own count, copied at 1
  InlineFunction<int()> wrapped = std::function<int()>([] { return 7; });
  EXPECT_EQ(wrapped(), 7);
}

}  // namespace
}  // namespace fps

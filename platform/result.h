#pragma once
// Result<T>: a value or an error text. Bad data (a file that is missing, a document that
// does not decrypt) comes back as a Result; programming errors assert instead.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace fps {

// Aborts with a message when a programming error is caught (an empty Ref dereferenced,
// a value read from a failed Result). Active in every build type.
#define FPS_ASSERT(cond, why)                                                                     \
  do {                                                                                            \
    if (!(cond)) {                                                                                \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond, why); \
      std::abort();                                                                               \
    }                                                                                             \
  } while (0)

struct Error {
  std::string text;  // what went wrong, readable by a user
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit by design, `return value;`
  Result(Error error) : state_(std::move(error)) {}  // NOLINT: `return Error{"..."};`

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    FPS_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  T& value() & {
    FPS_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  T&& value() && {
    FPS_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(std::move(state_));
  }
  // The error text; empty when the result holds a value.
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_).text;
  }

 private:
  std::variant<T, Error> state_;
};

// Success without a value.
struct Done {};
using Status = Result<Done>;
inline Status ok_status() { return Done{}; }

}  // namespace fps

#pragma once
// Waiting routines: C++20 coroutines started on a component with start_routine().
//
//   Routine fetch() {
//     auto request = web().get(url);
//     co_await wait_for(request);      // resumes in the frame the request is done
//     co_await wait_seconds(1.5f);     // game time: stands still while the time scale is 0
//   }
//   start_routine(fetch());
//
// A routine runs at once up to its first wait. Every wait lasts at least until the next
// frame; due routines resume in the routine phase of the frame, in the order they waited.

#include <coroutine>
#include <functional>
#include <memory>

namespace fps {

class WebRequest;
namespace detail {
struct RoutineState;
}

class Routine {
 public:
  struct promise_type {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspended at first so start_routine() can attach the owner before it runs.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;  // aborts: routines do not throw

    detail::RoutineState* state = nullptr;  // set by start_routine()
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// What a routine waits for; built by the functions below.
struct Wait {
  enum class Kind { GameSeconds, RealSeconds, NextFrame, Request, Condition };
  Kind kind = Kind::NextFrame;
  double seconds = 0;
  std::shared_ptr<WebRequest> request;
  std::function<bool()> condition;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle);
  void await_resume() const noexcept {}
};

// Resumes after `seconds` of game time.
Wait wait_seconds(float seconds);
// Resumes after `seconds` of real time, whatever the time scale.
Wait wait_real_seconds(float seconds);
// Resumes in the next frame.
Wait next_frame();
// Resumes in the first frame in which `request` is done.
Wait wait_for(std::shared_ptr<WebRequest> request);
// Resumes in the first frame in which `condition` holds (checked once per frame).
Wait wait_until(std::function<bool()> condition);

}  // namespace fps

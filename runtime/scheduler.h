#pragma once
// Timed calls and waiting routines: what runs later, in game time, real time, the next
// frame, or when a web request or a condition is done.

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "platform/engine.h"
#include "platform/routines.h"

namespace fps {

// The clock the scheduler reads: the runtime updates it at the start of every frame.
struct Clock {
  double game_time = 0;        // seconds; stands still while the time scale is 0
  double real_time = 0;        // seconds; always advances
  long frame = 0;              // number of the current frame, 1 for the first
  bool game_time_runs = true;  // false in a frame whose time scale is 0
};

class Scheduler;

namespace detail {
// One started routine. Owned by the scheduler's wait entries and by its component's list.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Handle handle;
  Scheduler* scheduler = nullptr;
  Component* owner = nullptr;  // non-owning; cleared when the routine stops
  bool running = false;        // inside resume(): it cannot be destroyed right now
  bool alive = true;           // false once finished or stopped
  bool waiting = false;        // has a wait entry that has not come due
  bool timed_wait = false;     // that entry sits in a time-ordered heap (game or real seconds)
  std::size_t owner_slot = 0;  // index in the owner's list of routines
};
}  // namespace detail

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  const Clock& clock() const { return clock_; }

  // Timed calls.
  void add_timed_call(Component& owner, std::function<void()> op, float seconds);
  // Drops every pending call of `owner` (cancel_invoke, or the owner is going).
  void cancel_timed_calls(Component& owner);
  // Runs every call due by now that was scheduled before this phase began.
  void run_due_timed_calls();
  std::size_t pending_timed_calls() const { return timed_calls_.size(); }

  // Waiting routines.
  void start(Component& owner, Routine routine);
  void wait(detail::RoutineState& state, const Wait& wait);
  // Resumes, in the order they began waiting, the routines whose wait is over; a wait that
  // began in this frame is never over before the next one.
  void resume_due_routines();
  void stop_routines(Component& owner);
  std::size_t waiting_routines() const { return waiting_count_; }
  // Wait entries held, counting those of stopped routines not swept out yet.
  std::size_t queued_waits() const { return game_waits_.size() + real_waits_.size() + polled_waits_.size(); }

  // Stops everything (the runtime is shutting down).
  void clear();

 private:
  struct TimedCall {
    double due = 0;
    std::uint64_t seq = 0;
    std::weak_ptr<Component> owner;
    unsigned epoch = 0;
    std::function<void()> op;
  };
  struct TimedEntry {
    double due;
    std::uint64_t seq;
    std::size_t slot;  // index into timed_slots_
  };
  struct WaitEntry {
    double due = 0;  // for timed waits
    std::uint64_t seq = 0;
    long frame = 0;  // frame in which the wait began
    std::shared_ptr<detail::RoutineState> state;
    Wait wait;
  };
  struct Later {
    template <class E>
    bool operator()(const E& a, const E& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };

  void resume(const std::shared_ptr<detail::RoutineState>& state);
  // Rebuilds the timed-call heap without the calls that were cancelled, once they are many.
  void sweep_cancelled_calls();
  void finish(detail::RoutineState& state);
  // The wait of `state` will never be resumed: counts it for the next sweep.
  void forget_wait(detail::RoutineState& state);
  // Rebuilds the time-ordered wait heaps without the entries of stopped routines, once
  // they are many: a stopped routine's game-time wait never comes due while time is frozen.
  void sweep_stale_waits();

  const Clock& clock_;
  std::uint64_t next_seq_ = 1;

  std::priority_queue<TimedEntry, std::vector<TimedEntry>, Later> timed_calls_;
  std::vector<TimedCall> timed_slots_;
  std::vector<std::size_t> free_slots_;
  std::size_t cancelled_calls_ = 0;  // entries of the heap that will never run

  std::priority_queue<WaitEntry, std::vector<WaitEntry>, Later> game_waits_;
  std::priority_queue<WaitEntry, std::vector<WaitEntry>, Later> real_waits_;
  std::vector<WaitEntry> polled_waits_;  // next frame, requests, conditions (swept every frame)
  std::size_t stale_waits_ = 0;          // heap entries of stopped routines
  std::size_t waiting_count_ = 0;
};

}  // namespace fps

/*
 * Runs game code later: one-shot calls kept in a heap ordered by due time, and coroutines
 * suspended until a time, the next frame, a finished request or a true condition. A call goes from
 * invoke() through add_timed_call() to run_due_timed_calls(); a routine goes from start() to
 * resume(), its co_await lands in wait(), and resume_due_routines() continues it. One counter,
 * next_seq_, numbers both kinds and settles ties in scheduling order. Cancelled calls and stopped
 * timed waits stay in their heaps, recognised by an outdated epoch or a false alive flag, until
 * they are popped or swept.
 */
#include "runtime/scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/log.h"
#include "platform/web.h"
#include "runtime/world.h"

namespace fps {
namespace {
// Waits and calls are given in float seconds (0.1f is 0.10000000149) and the clocks sum
// steps such as 1/60 s: without some slack a 0.1 s wait at 60 frames per second would come
// due one frame late. A microsecond is far below any frame and far above the rounding.
constexpr double kDueSlack = 1e-6;
}  // namespace

Scheduler::~Scheduler() { clear(); }

// ---------------------------------------------------------------------------------------------
// Timed calls

void Scheduler::add_timed_call(Component& owner, std::function<void()> op, float seconds) {
  // The heap entry stays small while the operation sits in a slot. A slot is freed only once its
  // heap entry is popped, so two queued entries never share one.
  std::size_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = timed_slots_.size();
    timed_slots_.emplace_back();
  }
  // A negative delay counts as zero.
  double due = clock_.game_time + std::max(0.0f, seconds);
  std::uint64_t seq = next_seq_++;
  timed_slots_[slot] = TimedCall{due, seq, owner.weak_from_this(), owner.invoke_epoch_, std::move(op)};
  timed_calls_.push(TimedEntry{due, seq, slot});
}

// Entries cannot be pulled from the middle of the heap, so raising the epoch disowns them: a call
// stored under epoch 3 no longer matches an owner at 4 and is dropped when popped. Calls added
// afterwards carry the new epoch and run.
void Scheduler::cancel_timed_calls(Component& owner) {
  cancelled_calls_ += static_cast<std::size_t>(std::max(0, owner.pending_invokes_));
  ++owner.invoke_epoch_;
  owner.pending_invokes_ = 0;
  sweep_cancelled_calls();
}

void Scheduler::sweep_cancelled_calls() {
  // Rebuilds only when at least 64 entries are counted as cancelled and they make up half the heap
  // or more: 100 of 300 stay (200 < 300), 150 of 300 are swept.
  if (cancelled_calls_ < 64 || cancelled_calls_ * 2 < timed_calls_.size()) return;
  std::vector<TimedEntry> kept;
  while (!timed_calls_.empty()) {
    TimedEntry entry = timed_calls_.top();
    timed_calls_.pop();
    TimedCall& call = timed_slots_[entry.slot];
    std::shared_ptr<Component> owner = call.owner.lock();
    if (owner && owner->invoke_epoch_ == call.epoch) {
      kept.push_back(entry);
    } else {
      call = TimedCall{};  // releases what the operation captured
      free_slots_.push_back(entry.slot);
    }
  }
  for (const TimedEntry& entry : kept) timed_calls_.push(entry);
  cancelled_calls_ = 0;
}

void Scheduler::run_due_timed_calls() {
  if (!clock_.game_time_runs) return;  // never while the time scale is 0
  // Calls scheduled while this phase runs wait for a later frame, even with a zero delay.
  const std::uint64_t limit = next_seq_;
  std::vector<TimedEntry> later;
  while (!timed_calls_.empty() && timed_calls_.top().due <= clock_.game_time + kDueSlack) {
    TimedEntry entry = timed_calls_.top();
    timed_calls_.pop();
    if (entry.seq >= limit) {
      // Held aside until the loop ends; pushed back here, it would be popped again without end.
      later.push_back(entry);
      continue;
    }
    // The call leaves its slot before it runs, since op() may schedule others, which can reuse the
    // slot or grow the vector and move its elements.
    TimedCall call = std::move(timed_slots_[entry.slot]);
    timed_slots_[entry.slot] = TimedCall{};
    free_slots_.push_back(entry.slot);
    std::shared_ptr<Component> owner = call.owner.lock();
    if (!owner || owner->invoke_epoch_ != call.epoch) {  // destroyed or cancelled
      // cancel_invoke() without an object raises the epoch without adding to this count, so it may
      // already be 0.
      if (cancelled_calls_ > 0) --cancelled_calls_;
      continue;
    }
    // Counted off before the call, so is_invoking() inside an owner's last pending call returns
    // false. The locked pointer keeps the owner alive until op() returns.
    --owner->pending_invokes_;
    call.op();
  }
  for (const TimedEntry& entry : later) timed_calls_.push(entry);
}

// ---------------------------------------------------------------------------------------------
// Routines

void Scheduler::start(Component& owner, Routine routine) {
  auto state = std::make_shared<detail::RoutineState>();
  state->handle = routine.release();
  FPS_ASSERT(state->handle, "start_routine() of a routine that was already started");
  state->scheduler = this;
  state->owner = &owner;
  // await_suspend() finds the state through this pointer, so it must be set before the first
  // resume().
  state->handle.promise().state = state.get();
  state->owner_slot = owner.routines_.size();
  owner.routines_.push_back(state);
  // The routine runs up to its first wait inside this call. If it ends without waiting, finish()
  // has already taken it off the owner's list on return.
  resume(state);
}

void Scheduler::wait(detail::RoutineState& state, const Wait& wait) {
  // A routine stopped while it was running gets no further waits: it is destroyed as soon
  // as this suspension returns control to the scheduler.
  if (!state.alive) return;
  WaitEntry entry;
  entry.seq = next_seq_++;
  entry.frame = clock_.frame;
  entry.wait = wait;
  entry.state = state.shared_from_this();
  state.waiting = true;
  // Kept for forget_wait(): a stopped timed wait lingers in a heap and counts as stale, while a
  // polled one is dropped at the next polling pass.
  state.timed_wait = wait.kind == Wait::Kind::GameSeconds || wait.kind == Wait::Kind::RealSeconds;
  switch (wait.kind) {
    case Wait::Kind::GameSeconds:
      entry.due = clock_.game_time + std::max(0.0, wait.seconds);
      game_waits_.push(std::move(entry));
      break;
    case Wait::Kind::RealSeconds:
      entry.due = clock_.real_time + std::max(0.0, wait.seconds);
      real_waits_.push(std::move(entry));
      break;
    default: polled_waits_.push_back(std::move(entry)); break;
  }
  ++waiting_count_;
}

void Scheduler::resume_due_routines() {
  std::vector<WaitEntry> due;
  auto take_timed = [&](auto& heap, double now) {
    std::vector<WaitEntry> too_new;
    while (!heap.empty() && heap.top().due <= now + kDueSlack) {
      WaitEntry entry = heap.top();
      heap.pop();
      if (!entry.state->alive) {
        if (stale_waits_ > 0) --stale_waits_;
        continue;
      }
      // A wait_seconds(0) begun in frame 300 is due at once but carries frame 300, so it goes back
      // into the heap and ends in frame 301 at the earliest.
      if (entry.frame >= clock_.frame) {
        too_new.push_back(std::move(entry));
      } else {
        due.push_back(std::move(entry));
      }
    }
    for (auto& entry : too_new) heap.push(std::move(entry));
  };
  if (clock_.game_time_runs) take_timed(game_waits_, clock_.game_time);
  take_timed(real_waits_, clock_.real_time);

  // Taken out first: a condition may start a routine, which adds to polled_waits_.
  std::vector<WaitEntry> polled = std::move(polled_waits_);
  polled_waits_.clear();
  std::vector<WaitEntry> still_waiting;
  for (auto& entry : polled) {
    // forget_wait() has already taken this one off waiting_count_.
    if (!entry.state->alive) continue;
    bool over = false;
    if (entry.frame < clock_.frame) {
      switch (entry.wait.kind) {
        case Wait::Kind::NextFrame: over = true; break;
        // A null request or an empty condition counts as over, so it cannot hold a routine
        // forever.
        case Wait::Kind::Request: over = !entry.wait.request || entry.wait.request->is_done(); break;
        case Wait::Kind::Condition: over = !entry.wait.condition || entry.wait.condition(); break;
        default: over = true; break;
      }
    }
    if (over) {
      due.push_back(std::move(entry));
    } else {
      still_waiting.push_back(std::move(entry));
    }
  }
  for (auto& entry : polled_waits_) still_waiting.push_back(std::move(entry));
  polled_waits_ = std::move(still_waiting);

  // The list was filled source by source. Sorting by seq restores the order in which the waits
  // began: timed waits 7 and 9 with polled wait 8 resume as 7, 8, 9.
  std::sort(due.begin(), due.end(), [](const WaitEntry& a, const WaitEntry& b) { return a.seq < b.seq; });
  for (auto& entry : due) {
    // An earlier routine of this phase may have stopped this one.
    if (!entry.state->alive) continue;
    // Cleared before the resume, because the routine may wait again at once, and wait() then sets
    // the flag and raises the count anew.
    entry.state->waiting = false;
    --waiting_count_;
    resume(entry.state);
  }
}

void Scheduler::resume(const std::shared_ptr<detail::RoutineState>& state) {
  // finish() drops the owner's reference to the state; this copy keeps it valid until the function
  // returns.
  std::shared_ptr<detail::RoutineState> keep = state;
  // While this is set, stop_routines() only marks the routine as dead, as a coroutine must not be
  // destroyed while it executes. The check after the resume then destroys it.
  keep->running = true;
  keep->handle.resume();
  keep->running = false;
  if (keep->handle.done() || !keep->alive) finish(*keep);
}

void Scheduler::forget_wait(detail::RoutineState& state) {
  if (!state.waiting) return;
  state.waiting = false;
  --waiting_count_;
  if (state.timed_wait) ++stale_waits_;
}

void Scheduler::sweep_stale_waits() {
  if (stale_waits_ < 64 || stale_waits_ * 2 < game_waits_.size() + real_waits_.size()) return;
  auto sweep = [](auto& heap) {
    std::vector<WaitEntry> kept;
    kept.reserve(heap.size());
    for (; !heap.empty(); heap.pop()) {
      if (heap.top().state->alive) kept.push_back(heap.top());
    }
    heap = std::remove_reference_t<decltype(heap)>(Later{}, std::move(kept));
  };
  sweep(game_waits_);
  sweep(real_waits_);
  stale_waits_ = 0;
}

void Scheduler::finish(detail::RoutineState& state) {
  forget_wait(state);
  state.alive = false;
  if (state.handle) {
    state.handle.destroy();
    state.handle = {};
  }
  // stop_routines() clears the owner of what it stops, so a stopped routine skips the unlinking.
  if (Component* owner = state.owner) {
    state.owner = nullptr;
    // Swap-remove: a component may hold thousands of routines.
    auto& list = owner->routines_;
    std::size_t slot = state.owner_slot;
    if (slot < list.size() && list[slot].get() == &state) {
      if (slot + 1 != list.size()) {
        // With slots 0, 1 and 2, finishing 0 moves the state from 2 into 0. Its owner_slot must
        // follow, or its own removal would later miss it.
        list[slot] = std::move(list.back());
        list[slot]->owner_slot = slot;
      }
      list.pop_back();
    }
  }
}

void Scheduler::stop_routines(Component& owner) {
  // Taken over first, so that destructors run by destroy() cannot change the vector being walked,
  // and the states stay owned until the loop ends.
  auto routines = std::move(owner.routines_);
  owner.routines_.clear();
  for (auto& state : routines) {
    state->owner = nullptr;
    if (!state->alive) continue;
    state->alive = false;
    forget_wait(*state);
    // A routine that is running right now is destroyed when it next suspends.
    if (!state->running && state->handle) {
      state->handle.destroy();
      state->handle = {};
    }
  }
  sweep_stale_waits();
}

void Scheduler::clear() {
  auto drop_heap = [](auto& heap) {
    while (!heap.empty()) {
      WaitEntry entry = heap.top();
      heap.pop();
      // A stopped routine whose entry was not swept has a null handle already and is not destroyed
      // twice.
      if (entry.state->handle && !entry.state->running) {
        entry.state->handle.destroy();
        entry.state->handle = {};
      }
      // The owner may still list this state; the false flag makes a later stop_routines() pass
      // over it.
      entry.state->alive = false;
    }
  };
  drop_heap(game_waits_);
  drop_heap(real_waits_);
  for (auto& entry : polled_waits_) {
    if (entry.state->handle && !entry.state->running) {
      entry.state->handle.destroy();
      entry.state->handle = {};
    }
    entry.state->alive = false;
  }
  polled_waits_.clear();
  waiting_count_ = 0;
  stale_waits_ = 0;
  while (!timed_calls_.empty()) timed_calls_.pop();
  timed_slots_.clear();
  free_slots_.clear();
}

// ---------------------------------------------------------------------------------------------
// What game code calls

void Component::invoke(std::function<void()> op, float seconds) {
  ++pending_invokes_;
  object().world().scheduler().add_timed_call(*this, std::move(op), seconds);
}

void Component::cancel_invoke() {
  if (object_ != nullptr) {
    object_->world().scheduler().cancel_timed_calls(*this);
  } else {
    // Without an object there is no scheduler to reach, but the new epoch alone gets the queued
    // calls dropped when they are popped.
    ++invoke_epoch_;
    pending_invokes_ = 0;
  }
}

bool Component::is_invoking() const { return pending_invokes_ > 0; }

void Component::start_routine(Routine routine) { object().world().start_routine(*this, std::move(routine)); }

void Component::stop_all_routines() {
  pending_routines_.clear();
  if (object_ != nullptr) object_->world().scheduler().stop_routines(*this);
}

// Aborting keeps an exception from leaving handle.resume(), which would skip the bookkeeping that
// follows it in resume().
void Routine::promise_type::unhandled_exception() noexcept {
  std::fprintf(stderr, "a waiting routine threw an exception; routines must not throw\n");
  std::abort();
}

void Wait::await_suspend(Routine::Handle handle) {
  detail::RoutineState* state = handle.promise().state;
  FPS_ASSERT(state != nullptr && state->scheduler != nullptr, "a routine was awaited without start_routine()");
  // Returning void leaves the routine suspended and hands control back to resume(), even when
  // wait() queued nothing because the routine was stopped.
  state->scheduler->wait(*state, *this);
}

Wait wait_seconds(float seconds) { return Wait{Wait::Kind::GameSeconds, seconds, {}, {}}; }
Wait wait_real_seconds(float seconds) { return Wait{Wait::Kind::RealSeconds, seconds, {}, {}}; }
Wait next_frame() { return Wait{Wait::Kind::NextFrame, 0, {}, {}}; }
Wait wait_for(std::shared_ptr<WebRequest> request) { return Wait{Wait::Kind::Request, 0, std::move(request), {}}; }
Wait wait_until(std::function<bool()> condition) { return Wait{Wait::Kind::Condition, 0, {}, std::move(condition)}; }

}  // namespace fps

/*
 * Keeps each component's slot in step with its place in the list, so removing a listed entry needs
 * no search. During a walk entries_ neither grows nor shifts: removals leave holes, additions go
 * to pending_, and compact() settles both afterwards, keeping the order.
 */
#include "runtime/walk_list.h"

#include <algorithm>

namespace fps {

void WalkList::add(Component* component, int* slot) {
  if (*slot != -1) return;
  if (walking_) {
    *slot = kPending;
    pending_.push_back(Entry{component, slot});
    return;
  }
  *slot = static_cast<int>(entries_.size());
  entries_.push_back(Entry{component, slot});
}

void WalkList::remove(int* slot) {
  if (*slot >= 0) {
    entries_[static_cast<std::size_t>(*slot)].component = nullptr;
    ++holes_;
  } else if (*slot == kPending) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Entry& e) { return e.slot == slot; }),
                   pending_.end());
  }
  *slot = -1;  // the hole closes after the next walk
}

void WalkList::compact() {
  if (holes_ > 0) {
    std::size_t out = 0;
    // [A, hole, C] becomes [A, C], and C's slot goes from 2 to 1.
    for (const Entry& e : entries_) {
      // A hole's slot is left alone: its component may be gone, or added again and waiting with
      // kPending there.
      if (e.component == nullptr) continue;
      *e.slot = static_cast<int>(out);
      entries_[out++] = e;
    }
    entries_.resize(out);
    holes_ = 0;
  }
  auto pending = std::move(pending_);
  pending_.clear();
  for (const Entry& e : pending) {
    if (*e.slot != kPending) continue;  // removed again, or added twice
    *e.slot = static_cast<int>(entries_.size());
    entries_.push_back(e);
  }
}

void WalkList::clear() {
  for (const Entry& e : entries_) {
    if (e.component != nullptr) *e.slot = -1;
  }
  for (const Entry& e : pending_) *e.slot = -1;
  entries_.clear();
  pending_.clear();
  holes_ = 0;
}

}  // namespace fps

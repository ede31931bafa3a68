#pragma once
// The reward event's subscriber list: handlers that take a sender and an event-arguments
// object, each added under a token for unsubscribing. A handler added for a component is
// dropped once that component is destroyed, so a raise never reaches a destroyed screen.
// Raising runs over a copy of the list: handlers may subscribe, unsubscribe or empty the
// list while it runs, and the change counts from the next raise.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace fps {

// The (empty) arguments of a reward event.
struct RewardEventArgs {};

class RewardEvent {
 public:
  using Handler = std::function<void(const void* sender, const RewardEventArgs& e)>;
  using Token = std::uint64_t;  // 0 is no subscription

  // A handler that stays until it is unsubscribed or the list is emptied.
  Token subscribe(Handler handler) { return add(std::move(handler), {}, false); }
  // A handler that also goes when `owner` is destroyed.
  Token subscribe(const Ref<Component>& owner, Handler handler) { return add(std::move(handler), owner, true); }
  // Removes one handler; unknown or already removed tokens are fine.
  void unsubscribe(Token token) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.token == token; });
  }
  void remove_all() { entries_.clear(); }
  // Whether a handler would run (handlers of destroyed owners do not count).
  bool has_subscribers() const {
    for (const auto& entry : entries_) {
      if (alive(entry)) return true;
    }
    return false;
  }
  int subscriber_count() const {
    int count = 0;
    for (const auto& entry : entries_) count += alive(entry) ? 1 : 0;
    return count;
  }

  void raise(const void* sender, const RewardEventArgs& e) {
    std::erase_if(entries_, [](const Entry& entry) { return !alive(entry); });
    const std::vector<Entry> copy = entries_;
    for (const auto& entry : copy) {
      // An owner destroyed by an earlier handler of this very raise hears nothing.
      if (alive(entry)) entry.handler(sender, e);
    }
  }

 private:
  struct Entry {
    Token token = 0;
    Handler handler;
    Ref<Component> owner;
    bool owned = false;
  };
  static bool alive(const Entry& entry) { return !entry.owned || static_cast<bool>(entry.owner); }
  Token add(Handler handler, Ref<Component> owner, bool owned) {
    const Token token = next_++;
    entries_.push_back(Entry{token, std::move(handler), std::move(owner), owned});
    return token;
  }

  std::vector<Entry> entries_;
  Token next_ = 1;
};

}  // namespace fps

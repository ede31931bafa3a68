#pragma once
// An event that handlers subscribe to and can leave again: what the reward of a finished
// video (and any other "something happened" of one class to many listeners) is raised on.
//
//   static inline ProcessStatic<Event<bool>> videocomplete;   // one per runtime
//   token_ = videocomplete->subscribe(self<Component>(), [this](bool rewarded) { ... });
//   videocomplete->raise(true);
//   videocomplete->unsubscribe(token_);
//
// Handlers run in the order they subscribed. A raise works on the list as it was when the
// raise began: a handler may subscribe or unsubscribe (itself or others) while it runs, and
// that counts from the next raise. A subscription owned by a component ends when that
// component is destroyed: its handler is never called again, and what it holds is let go
// at the next raise or subscribe. Whether the component is enabled or active does not matter.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/inline_function.h"

namespace fps {

template <class... Args>
class Event {
 public:
  // Small handlers (a few references or ids) are kept in the subscription, with no heap block.
  using Handler = InlineFunction<void(Args...)>;
  using Token = std::uint64_t;  // names one subscription; 0 names none

  Event() = default;
  Event(const Event&) = delete;  // handlers belong to one event
  Event& operator=(const Event&) = delete;
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  // Adds a handler; the token removes it again.
  Token subscribe(Handler handler) { return add(std::move(handler), {}, false); }
  // Adds a handler that ends when `owner` is destroyed. An empty owner (destroyed already)
  // subscribes nothing and gives 0.
  Token subscribe(const Ref<Component>& owner, Handler handler) {
    if (!owner) return 0;
    return add(std::move(handler), owner.weak(), true);
  }
  // Removes one subscription; false when it is not there (removed already, or 0). Its
  // handler is let go at once; its place in the list is swept out later, so leaving many
  // subscriptions one by one stays linear.
  bool unsubscribe(Token token) {
    // Tokens grow with each subscription and the list keeps its order: a binary search.
    auto it = std::lower_bound(subscriptions_.begin(), subscriptions_.end(), token,
                               [](const Subscription& s, Token t) { return s.token < t; });
    if (it == subscriptions_.end() || it->token != token || it->removed) return false;
    it->removed = true;
    it->handler = Handler{};
    it->owner.reset();
    if (++removed_ * 2 > subscriptions_.size()) sweep();
    return true;
  }
  void remove_all() {
    subscriptions_.clear();
    removed_ = 0;
  }

  // Calls every handler subscribed when the raise began whose owner (if any) still exists.
  void raise(Args... args) {
    drop_gone_owners();
    std::vector<Subscription> current = subscriptions_;
    for (const Subscription& s : current) {
      if (s.owned && s.owner.expired()) continue;  // destroyed by an earlier handler's doing
      s.handler(args...);
    }
  }

  // Subscriptions whose owner (if any) still exists.
  std::size_t subscriber_count() const {
    std::size_t n = 0;
    for (const Subscription& s : subscriptions_) n += gone(s) ? 0 : 1;
    return n;
  }

 private:
  struct Subscription {
    Token token;
    Handler handler;
    std::weak_ptr<Component> owner;
    bool owned;            // ends with `owner`
    bool removed = false;  // unsubscribed: waits for the next sweep
  };

  static bool gone(const Subscription& s) { return s.removed || (s.owned && s.owner.expired()); }
  void sweep() {
    std::erase_if(subscriptions_, [](const Subscription& s) { return s.removed; });
    removed_ = 0;
  }

  Token add(Handler handler, std::weak_ptr<Component> owner, bool owned) {
    // Subscriptions of destroyed owners (and what their handlers hold) go here and in
    // raise(), once they may have become many, so the list never grows without bound.
    if (subscriptions_.size() >= 2 * size_after_sweep_ + 8) drop_gone_owners();
    Token token = next_token_++;
    subscriptions_.push_back(Subscription{token, std::move(handler), std::move(owner), owned});
    return token;
  }
  void drop_gone_owners() {
    std::erase_if(subscriptions_, [](const Subscription& s) { return gone(s); });
    removed_ = 0;
    size_after_sweep_ = subscriptions_.size();
  }

  std::vector<Subscription> subscriptions_;
  std::size_t removed_ = 0;  // unsubscribed entries still in the list
  Token next_token_ = 1;
  std::size_t size_after_sweep_ = 0;
};

}  // namespace fps

#pragma once
// Small pieces the simulated SDKs share: the list of handlers the game subscribed to one
// event, and taking one owned bridge out of its owners' list.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace fps {

// The handlers of one event, run in subscription order. Handles come from the caller, so
// one counter can serve every event of an SDK and one unsubscribe can ask every list.
template <class... Args>
class HandlerList {
 public:
  using Handler = std::function<void(const Args&...)>;
  void add(std::uint64_t id, Handler handler) { handlers_[id] = std::move(handler); }
  void remove(std::uint64_t id) { handlers_.erase(id); }
  // Runs the handlers subscribed when the event fires. One removed by an earlier handler in
  // the same pass is skipped; a handler may remove itself while it runs.
  void fire(const Args&... args) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handler] : handlers_) ids.push_back(id);
    for (std::uint64_t id : ids) {
      auto it = handlers_.find(id);
      if (it == handlers_.end()) continue;
      Handler copy = it->second;
      if (copy) copy(args...);
    }
  }

 private:
  std::map<std::uint64_t, Handler> handlers_;
};

// Adds `handler` to one of an SDK state's lists under the state's next subscription number
// (its member `next_subscription`), and gives that number back.
template <class State, class... Args>
std::uint64_t add_handler(State& state, HandlerList<Args...> State::*list,
                          typename HandlerList<Args...>::Handler handler) {
  const std::uint64_t id = state.next_subscription++;
  (state.*list).add(id, std::move(handler));
  return id;
}

// Takes `item` out of `owners` and hands back its owner (empty when it was not there), so a
// bridge the exchange is calling stays alive to the end of that call.
template <class T>
std::shared_ptr<T> take_owned(std::vector<std::shared_ptr<T>>& owners, const T* item) {
  auto it =
      std::find_if(owners.begin(), owners.end(), [&](const std::shared_ptr<T>& owned) { return owned.get() == item; });
  if (it == owners.end()) return nullptr;
  std::shared_ptr<T> kept = std::move(*it);
  owners.erase(it);
  return kept;
}

}  // namespace fps

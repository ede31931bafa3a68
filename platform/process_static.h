#pragma once
// Process-wide values of component classes (singleton references, once-per-process flags,
// shared tables). Each runtime is a process of its own: a ProcessStatic starts from its
// initial value in every new runtime, so one test never sees another's state.
//
//   class Adscaller : public Component {
//     static inline ProcessStatic<Ref<Adscaller>> instance;
//   };
//   Adscaller::instance = self<Adscaller>();

#include <memory>
#include <type_traits>
#include <utility>

namespace fps {

namespace detail {
// This thread's running runtime's slot for `key` (empty when it has none yet). Nothing is
// cached across threads: two runtimes stepping on two threads each reach their own value.
std::shared_ptr<void>& process_static_slot(const void* key);
}  // namespace detail

template <class T>
class ProcessStatic {
 public:
  ProcessStatic() = default;  // each runtime default-constructs its value
  explicit ProcessStatic(T initial) : initial_(std::make_shared<const T>(std::move(initial))) {}

  // This runtime's value, made on first use.
  T& get() const {
    std::shared_ptr<void>& slot = detail::process_static_slot(this);
    if (!slot) {
      if constexpr (std::is_copy_constructible_v<T>) {
        if (initial_) slot = std::make_shared<T>(*initial_);
      }
      if (!slot) slot = std::make_shared<T>();
    }
    return *static_cast<T*>(slot.get());
  }
  operator T&() const { return get(); }  // NOLINT: reads like the field it replaces
  T* operator->() const { return &get(); }
  template <class U>
  ProcessStatic& operator=(U&& value) {
    get() = std::forward<U>(value);
    return *this;
  }

 private:
  // Copied into every runtime; never changed, so threads may share it. Absent for a
  // default-constructed value, so T need not be copyable (an Event, say).
  std::shared_ptr<const T> initial_;
};

}  // namespace fps

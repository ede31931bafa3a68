#pragma once
// Process-wide values of component classes (singleton references, once-per-process flags,
// shared tables). Each runtime is a process of its own: a ProcessStatic starts from its
// initial value in every new runtime, so one test never sees another's state.
//
//   class Adscaller : public Component {
//     static inline ProcessStatic<Ref<Adscaller>> instance;
//   };
//   Adscaller::instance = self<Adscaller>();

#include <cstdint>
#include <memory>
#include <utility>

namespace fps {

namespace detail {
// The running runtime's slot for `key` (nullptr when it has none yet), and its id.
std::shared_ptr<void>& process_static_slot(const void* key);
std::uint64_t running_runtime_id();
}  // namespace detail

template <class T>
class ProcessStatic {
 public:
  ProcessStatic() = default;
  explicit ProcessStatic(T initial) : initial_(std::move(initial)) {}

  // This runtime's value, made from the initial value on first use.
  T& get() const {
    std::uint64_t id = detail::running_runtime_id();
    if (id != cached_runtime_ || cached_ == nullptr) {
      std::shared_ptr<void>& slot = detail::process_static_slot(this);
      if (!slot) slot = std::make_shared<T>(initial_);
      cached_ = static_cast<T*>(slot.get());
      cached_runtime_ = id;
    }
    return *cached_;
  }
  operator T&() const { return get(); }  // NOLINT: reads like the field it replaces
  T* operator->() const { return &get(); }
  template <class U>
  ProcessStatic& operator=(U&& value) {
    get() = std::forward<U>(value);
    return *this;
  }

 private:
  T initial_{};
  mutable T* cached_ = nullptr;
  mutable std::uint64_t cached_runtime_ = 0;  // runtime ids start at 1
};

}  // namespace fps

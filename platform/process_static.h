#pragma once
// Process-wide values of component classes (singleton references, once-per-process flags,
// shared tables). Each runtime is a process of its own: a ProcessStatic starts from its
// initial value in every new runtime, so one test never sees another's state.
//
//   class Adscaller : public Component {
//     static inline ProcessStatic<Ref<Adscaller>> instance;
//   };
//   Adscaller::instance = self<Adscaller>();

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace fps {

namespace detail {
// Every ProcessStatic of the program gets a small number of its own when it is constructed;
// a runtime keeps its values in an array by that number, so reaching one is an index, not a
// lookup.
std::size_t next_process_static_index();
// This thread's running runtime's value number `index` (nullptr when it has none yet).
// Nothing is cached across threads: two runtimes stepping on two threads each reach their own.
void* process_static_value(std::size_t index);
// Stores `value` as this thread's running runtime's value number `index`; returns the value
// that is stored (an earlier one, if making this one made it meanwhile).
void* set_process_static_value(std::size_t index, std::shared_ptr<void> value);
}  // namespace detail

template <class T>
class ProcessStatic {
 public:
  ProcessStatic() = default;  // each runtime default-constructs its value
  explicit ProcessStatic(T initial) : initial_(std::make_shared<const T>(std::move(initial))) {}

  // This runtime's value, made on first use.
  T& get() const {
    if (void* value = detail::process_static_value(index_)) return *static_cast<T*>(value);
    // Made before it is stored: making it may reach other process-wide values.
    std::shared_ptr<T> made;
    if constexpr (std::is_copy_constructible_v<T>) {
      if (initial_) made = std::make_shared<T>(*initial_);
    }
    if (!made) made = std::make_shared<T>();
    return *static_cast<T*>(detail::set_process_static_value(index_, std::move(made)));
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
  std::size_t index_ = detail::next_process_static_index();
};

}  // namespace fps

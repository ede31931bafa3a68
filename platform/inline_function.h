#pragma once
// InlineFunction: a copyable callable like std::function, but one that keeps callables of up
// to kInlineBytes (a lambda holding a few references, weak pointers or strings' worth of
// state) inside itself. libstdc++'s std::function stores only trivially copyable callables
// of 16 bytes in place, so a handler capturing two weak references costs a heap block per
// handler; events subscribe such handlers every time an SDK object is made.
//
//   InlineFunction<void(int)> f = [self = weak, id](int n) { ... };
//   if (f) f(3);
//
// Larger callables (or ones that may throw when moved) live on the heap, as in std::function.
// Calling an empty InlineFunction is a programming error (checked).

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/result.h"

namespace fps {

template <class Signature>
class InlineFunction;

template <class R, class... Args>
class InlineFunction<R(Args...)> {
 public:
  static constexpr std::size_t kInlineBytes = 48;

  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}  // NOLINT: like std::function

  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, InlineFunction> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
      InlineFunction(F&& callable) {  // NOLINT: implicit, like std::function
    using Stored = std::decay_t<F>;
    if constexpr (may_be_empty<Stored>()) {
      if (!callable) return;  // an empty std::function or a null function pointer stays empty
    }
    if constexpr (fits_inline<Stored>()) {
      ::new (static_cast<void*>(storage_)) Stored(std::forward<F>(callable));
      ops_ = &kInlineOps<Stored>;
    } else {
      ::new (static_cast<void*>(storage_)) Stored*(new Stored(std::forward<F>(callable)));
      ops_ = &kHeapOps<Stored>;
    }
  }

  InlineFunction(const InlineFunction& other) : ops_(other.ops_) {
    if (ops_ != nullptr) ops_->copy(other.storage_, storage_);
  }
  InlineFunction(InlineFunction&& other) noexcept : ops_(other.ops_) {
    if (ops_ != nullptr) {
      ops_->move(other.storage_, storage_);
      other.ops_ = nullptr;
    }
  }
  InlineFunction& operator=(const InlineFunction& other) {
    if (this != &other) {
      InlineFunction copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      if (other.ops_ != nullptr) {
        other.ops_->move(other.storage_, storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
      }
    }
    return *this;
  }
  ~InlineFunction() { reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }

  R operator()(Args... args) const {
    FPS_ASSERT(ops_ != nullptr, "called an empty function");
    return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void* storage, Args&&... args);
    void (*copy)(const void* from, void* to);
    void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed
    void (*destroy)(void* storage) noexcept;
  };

  template <class T>
  struct IsStdFunction : std::false_type {};
  template <class S>
  struct IsStdFunction<std::function<S>> : std::true_type {};
  template <class Stored>
  static constexpr bool may_be_empty() {
    return std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored> || IsStdFunction<Stored>::value;
  }

  template <class Stored>
  static constexpr bool fits_inline() {
    return sizeof(Stored) <= kInlineBytes && alignof(Stored) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<Stored>;
  }

  template <class Stored>
  static constexpr Ops kInlineOps = {
      [](void* storage, Args&&... args) -> R {
        return (*std::launder(static_cast<Stored*>(storage)))(std::forward<Args>(args)...);
      },
      [](const void* from, void* to) { ::new (to) Stored(*std::launder(static_cast<const Stored*>(from))); },
      [](void* from, void* to) noexcept {
        Stored* source = std::launder(static_cast<Stored*>(from));
        ::new (to) Stored(std::move(*source));
        source->~Stored();
      },
      [](void* storage) noexcept { std::launder(static_cast<Stored*>(storage))->~Stored(); },
  };

  template <class Stored>
  static constexpr Ops kHeapOps = {
      [](void* storage, Args&&... args) -> R {
        return (**std::launder(static_cast<Stored**>(storage)))(std::forward<Args>(args)...);
      },
      [](const void* from, void* to) {
        ::new (to) Stored*(new Stored(**std::launder(static_cast<Stored* const*>(from))));
      },
      [](void* from, void* to) noexcept { ::new (to) Stored*(*std::launder(static_cast<Stored**>(from))); },
      [](void* storage) noexcept { delete *std::launder(static_cast<Stored**>(storage)); },
  };
  void reset() noexcept {
    if (ops_ != nullptr) {
      ops_->destroy(storage_);
      ops_ = nullptr;
    }
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace fps

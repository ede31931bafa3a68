// Pools for component memory: one free list per 16-byte size class, refilled 64 KiB at a
// time. Blocks are reused, never returned to the system. Under AddressSanitizer every block
// comes from the system allocator instead, so use after free is still caught.

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "platform/engine.h"

#if defined(__SANITIZE_ADDRESS__)
#define FPS_COMPONENT_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FPS_COMPONENT_POOLS 0
#endif
#endif
#ifndef FPS_COMPONENT_POOLS
#define FPS_COMPONENT_POOLS 1
#endif

namespace fps::detail {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;  // bigger blocks come from the system allocator
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

class Pools {
 public:
  void* allocate(std::size_t bytes) {
    std::size_t size_class = (bytes + kGranule - 1) / kGranule;
    std::lock_guard<std::mutex> lock(mutex_);
    FreeBlock*& head = free_[size_class];
    if (head == nullptr) refill(size_class);
    FreeBlock* block = head;
    head = block->next;
    return block;
  }
  void free(void* memory, std::size_t bytes) {
    std::size_t size_class = (bytes + kGranule - 1) / kGranule;
    std::lock_guard<std::mutex> lock(mutex_);
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = free_[size_class];
    free_[size_class] = block;
  }

 private:
  void refill(std::size_t size_class) {
    std::size_t block = size_class * kGranule;
    auto* chunk = static_cast<std::byte*>(::operator new (kChunk, std::align_val_t{kGranule}));
    // Threaded so that the first block handed out is the lowest address: components made in
    // a row end up in address order.
    FreeBlock* head = nullptr;
    for (std::size_t offset = (kChunk / block) * block; offset >= block; offset -= block) {
      auto* b = reinterpret_cast<FreeBlock*>(chunk + offset - block);
      b->next = head;
      head = b;
    }
    free_[size_class] = head;
  }

  std::mutex mutex_;
  FreeBlock* free_[kLargest / kGranule + 1] = {};
};

Pools& pools() {
  static Pools* instance = new Pools;  // never destroyed: components may outlive static teardown
  return *instance;
}

}  // namespace

void* allocate_component_memory(std::size_t bytes) {
  if (!FPS_COMPONENT_POOLS || bytes > kLargest) return ::operator new (bytes, std::align_val_t{kGranule});
  return pools().allocate(bytes);
}

void free_component_memory(void* memory, std::size_t bytes) noexcept {
  if (!FPS_COMPONENT_POOLS || bytes > kLargest) {
    ::operator delete (memory, std::align_val_t{kGranule});
    return;
  }
  pools().free(memory, bytes);
}

}  // namespace fps::detail

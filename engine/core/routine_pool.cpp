#include "engine/core/routine_pool.h"

#include <array>
#include <cassert>
#include <new>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAGE_ROUTINE_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KAGE_ROUTINE_POOL_ASAN 1
#endif
#ifdef KAGE_ROUTINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace kage::routine_pool {

namespace {

// Frames are a few hundred bytes; classes step by 64 up to 4 KiB, rarer bigger
// ones go straight to the heap.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::array<FreeBlock*, kClasses> free{};
  std::size_t blocks = 0;
#ifndef NDEBUG
  std::thread::id owner = std::this_thread::get_id();
#endif
};

Pool& ThePool() {
  static Pool pool;  // trivially destructible: a frame freed during shutdown still finds it
  return pool;
}

std::size_t ClassOf(std::size_t size) { return size ? (size + kGranule - 1) / kGranule : 1; }

// A freed block stays poisoned under AddressSanitizer, so a frame used after
// its routine died is still caught.
void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef KAGE_ROUTINE_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(FreeBlock), bytes - sizeof(FreeBlock));
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef KAGE_ROUTINE_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

}  // namespace

void* Allocate(std::size_t size) {
  Pool& pool = ThePool();
  assert(pool.owner == std::this_thread::get_id() && "routines run on the main thread only");
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  const std::size_t bytes = c * kGranule;
  if (FreeBlock* b = pool.free[c]) {
    pool.free[c] = b->next;
    Unpoison(b, bytes);
    return b;
  }
  ++pool.blocks;
  return ::operator new(bytes);
}

void Free(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  Pool& pool = ThePool();
  assert(pool.owner == std::this_thread::get_id() && "routines run on the main thread only");
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator delete(frame);
  auto* b = static_cast<FreeBlock*>(frame);
  b->next = pool.free[c];
  pool.free[c] = b;
  Poison(b, c * kGranule);
}

std::size_t BlockCount() { return ThePool().blocks; }

}  // namespace kage::routine_pool

#pragma once
// Coroutine frames come from here, so starting a routine in steady play does
// not touch the heap: frames are kept in size classes and reused once freed.
// The pool grows on demand and never shrinks. Main thread only (routines are
// started, run and destroyed there); not locked.
#include <cstddef>
#include <cstdint>

namespace kage::routine_pool {

void* Allocate(std::size_t size);
void Free(void* frame, std::size_t size) noexcept;

// Blocks the pool holds, handed out or free (for tests and benchmarks).
std::size_t BlockCount();

}  // namespace kage::routine_pool

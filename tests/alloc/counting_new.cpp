/*
 * Routes the replaced operator new forms through two allocators that raise a per-thread counter
 * while a window is open on that thread. A window notes the counter when it opens and reports the
 * difference, so the counter is never reset. Memory comes from the C heap, which lets the delete
 * forms share one free.
 */
#include "counting_new.h"

#include <cstdlib>
#include <new>

namespace {

// Every form is replaced, so no allocation is left to a sanitizer's own
// operator new and then freed here. Per thread, so background threads (loading, audio, the GL driver) stay out of the
// count.
constinit thread_local uint64_t tAllocations = 0;
// A depth rather than a flag, so closing an inner window leaves the outer one counting. Constant
// initialisation means operator new can read it without running an initialiser first.
constinit thread_local int tOpenWindows = 0;

void* Allocate(std::size_t size) {
  if (tOpenWindows > 0) ++tAllocations;
  // malloc(0) may return null, but operator new must return a real pointer, so zero bytes become
  // one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (tOpenWindows > 0) ++tAllocations;
  void* p = nullptr;
  // posix_memalign reports failure by its return value, and its memory may be released with free
  // like malloc's.
  if (posix_memalign(&p, static_cast<std::size_t>(align), size ? size : 1) == 0) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The function is noexcept, so a bad_alloc that escaped would end the program; it becomes null
  // instead.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
// Forwards to the single-object form, so the allocation is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return operator new(size, align, tag);
}

// free accepts null and needs neither size nor alignment, so the other forms ignore those
// arguments.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace kage::test {

AllocationWindow::AllocationWindow() : start_(tAllocations) { ++tOpenWindows; }
AllocationWindow::~AllocationWindow() { --tOpenWindows; }
// Must be called on the thread that opened the window, as another thread would read its own
// counter. Opened at 5 with the counter now at 8, it gives 3.
uint64_t AllocationWindow::count() const { return tAllocations - start_; }

}  // namespace kage::test

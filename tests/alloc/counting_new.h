#pragma once
// Counts the heap allocations (operator new, every form) that the calling
// thread makes while a window is open. Only binaries that link
// counting_new.cpp have it: it replaces the global operator new.
#include <cstdint>

namespace kage::test {

class AllocationWindow {
 public:
  AllocationWindow();
  ~AllocationWindow();
  AllocationWindow(const AllocationWindow&) = delete;
  AllocationWindow& operator=(const AllocationWindow&) = delete;

  // Allocations this thread made since the window opened.
  uint64_t count() const;

 private:
  uint64_t start_;
};

}  // namespace kage::test

#pragma once
// Allocations counted frame by frame: the total, and the first frames that
// allocated as " frame:count", to find the culprit by.
#include <cstdint>
#include <string>

namespace kage::test {

class FrameTally {
 public:
  void Add(int frame, uint64_t allocations) {
    total_ += allocations;
    if (allocations && frames_.size() < 200)
      frames_.append(" ").append(std::to_string(frame)).append(":").append(std::to_string(allocations));
  }
  uint64_t total() const { return total_; }
  const std::string& frames() const { return frames_; }

 private:
  uint64_t total_ = 0;
  std::string frames_;
};

}  // namespace kage::test

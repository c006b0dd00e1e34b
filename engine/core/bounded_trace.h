#pragma once
// A process-wide list of events that tests and the automation driver read
// and empty. Bounded: past its capacity the oldest events go first. Safe to
// write from any thread.
#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

namespace kage {

template <typename Event, size_t Capacity>
class BoundedTrace {
 public:
  void Record(Event e) {
    std::lock_guard lock(mutex_);
    if (events_.size() >= Capacity) events_.pop_front();
    events_.push_back(std::move(e));
  }
  // Events since the last Take; the trace is then emptied.
  std::vector<Event> Take() {
    std::lock_guard lock(mutex_);
    std::vector<Event> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
  }
  std::vector<Event> Peek() {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  std::mutex mutex_;
  std::deque<Event> events_;
};

}  // namespace kage

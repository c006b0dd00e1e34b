#include "engine/audio/audio_trace.h"

#include <deque>
#include <mutex>

namespace kage {

namespace {
struct TraceState {
  std::mutex mutex;
  std::deque<AudioEvent> events;
};
TraceState& State() {
  static TraceState s;
  return s;
}
}  // namespace

void AudioTrace::Record(AudioEvent e) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.events.size() >= kCapacity) s.events.pop_front();
  s.events.push_back(std::move(e));
}

std::vector<AudioEvent> AudioTrace::Take() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<AudioEvent> out(std::make_move_iterator(s.events.begin()), std::make_move_iterator(s.events.end()));
  s.events.clear();
  return out;
}

std::vector<AudioEvent> AudioTrace::Peek() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return {s.events.begin(), s.events.end()};
}

void AudioTrace::Clear() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.events.clear();
}

}  // namespace kage

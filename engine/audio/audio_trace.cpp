/*
 * Stores audio events in one bounded trace shared by the whole program, created on first use;
 * sources and voices both record into it, and readers take or peek.
 */
#include "engine/audio/audio_trace.h"

#include "engine/core/bounded_trace.h"

namespace kage {

namespace {
BoundedTrace<AudioEvent, AudioTrace::kCapacity>& Events() {
  static BoundedTrace<AudioEvent, AudioTrace::kCapacity> trace;
  return trace;
}
}  // namespace

void AudioTrace::Record(AudioEvent e) { Events().Record(std::move(e)); }
std::vector<AudioEvent> AudioTrace::Take() { return Events().Take(); }
std::vector<AudioEvent> AudioTrace::Peek() { return Events().Peek(); }
void AudioTrace::Clear() { Events().Clear(); }

}  // namespace kage

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kage {

struct AudioEvent {
  int64_t frame = 0;
  float time = 0.0f;   // game time
  std::string source;  // object path, "#k" when the object has several sources
  std::string event;   // "play", "stop", "mute", "unmute", "pitch", "volume"
  std::string clip;    // clip name or ""
  bool loop = false;
  float pitch = 1.0f;
  float volume = 1.0f;
  bool muted = false;  // the source's mute when the event happened: a muted play is not heard
};

// Every play and stop (and mute and pitch changes), for tests and the
// automation driver. Bounded: the oldest events go first.
class AudioTrace {
 public:
  static constexpr size_t kCapacity = 4096;

  static void Record(AudioEvent e);
  // Events since the last Take; the trace is then emptied.
  static std::vector<AudioEvent> Take();
  static std::vector<AudioEvent> Peek();
  static void Clear();
};

}  // namespace kage

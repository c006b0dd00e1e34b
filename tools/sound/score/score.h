#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kage::score {

inline constexpr int kTicksPerBeat = 480;

// One MIDI channel message at an absolute tick.
struct Event {
  std::int64_t tick = 0;
  std::uint8_t status = 0;  // high nibble only; the track adds its channel
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct Track {
  std::string name;
  int channel = 0;
  int program = 0;
  int volume = 100;
  int pan = 64;
  int reverb = 40;
  int chorus = 0;
  std::vector<Event> events;
  std::int64_t endTick = 0;  // where the next appended pattern starts
};

struct Score {
  double tempo = 90.0;      // quarter notes per minute
  double lengthBeats = 0;   // the loop length, or the piece's written length
  bool looped = false;
  double tailSeconds = 4.0;  // rendered past the end for release and reverb
  std::vector<Track> tracks;

  double Seconds(double beats) const { return beats * 60.0 / tempo; }
};

}  // namespace kage::score

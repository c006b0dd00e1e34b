#pragma once
// Every request the game makes of the ad services, and what they answer,
// for tests and the automation driver ({"cmd":"ads"}). Bounded: the oldest
// events go first.
#include <cstdint>
#include <string>
#include <vector>

namespace kage {

struct AdEvent {
  int64_t frame = 0;
  float time = 0.0f;    // game time
  std::string service;  // "A" or "B"
  std::string event;    // "init", "is-ready", "show", "finish", ...
  std::string id;       // the ad unit, placement or identifier it concerns
  std::string detail;   // the answer or outcome ("true", "shown", "Finished", ...)
};

class AdTrace {
 public:
  static constexpr size_t kCapacity = 4096;

  static void Record(std::string service, std::string event, std::string id, std::string detail = "");
  // Events since the last Take; the trace is then emptied.
  static std::vector<AdEvent> Take();
  static std::vector<AdEvent> Peek();
  static void Clear();
  // Take, as a JSON array text (what the automation driver answers).
  static std::string TakeJson();
};

}  // namespace kage

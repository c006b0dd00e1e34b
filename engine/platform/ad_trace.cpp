/*
 * Keeps one process-wide bounded trace of ad events. Record stamps each event with the current
 * frame and game time; TakeJson reads through Take, so asking for the JSON empties the trace,
 * while Peek leaves it as it was.
 */
#include "engine/platform/ad_trace.h"

#include <nlohmann/json.hpp>

#include "engine/core/bounded_trace.h"
#include "engine/core/time.h"

namespace kage {

namespace {
// Built on first use, so a Record made during static initialisation still finds it constructed.
BoundedTrace<AdEvent, AdTrace::kCapacity>& Events() {
  static BoundedTrace<AdEvent, AdTrace::kCapacity> trace;
  return trace;
}
}  // namespace

void AdTrace::Record(std::string service, std::string event, std::string id, std::string detail) {
  Events().Record(
      {Time::frameCount, Time::time, std::move(service), std::move(event), std::move(id), std::move(detail)});
}

std::vector<AdEvent> AdTrace::Take() { return Events().Take(); }
std::vector<AdEvent> AdTrace::Peek() { return Events().Peek(); }
void AdTrace::Clear() { Events().Clear(); }

std::string AdTrace::TakeJson() {
  nlohmann::json events = nlohmann::json::array();
  for (const AdEvent& e : Take())
    events.push_back({{"frame", e.frame},
                      {"time", e.time},
                      {"service", e.service},
                      {"event", e.event},
                      {"id", e.id},
                      {"detail", e.detail}});
  return events.dump();
}

}  // namespace kage

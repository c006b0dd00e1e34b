/*
 * Turns a run's input into a file of JSON lines and feeds that file back so the run can be
 * repeated and checked. The recorder gathers pointer and hover input during a frame, then
 * AfterFrame writes it with the applied input events, plus a world hash at intervals. The replayer
 * parses the whole file up front into maps keyed by frame; BeforeFrame hands out the coming
 * frame's input and AfterFrame compares hashes. Both sides take their frame numbers from
 * Time::frameCount, so the calls must stay on the same side of the frame as their names say.
 */
#include "engine/automation/input_recording.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/automation/world_hash.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"

namespace kage {
namespace {

using json = nlohmann::json;

// Fields at their default are left out; EventFromJson resets the event before reading, so an
// omitted field comes back as the same default.
json EventToJson(const InputEvent& e) {
  json j = {{"kind", std::string(InputEvent::KindName(e.kind))}};
  if (!e.name.empty()) j["name"] = e.name;
  if (e.x != 0.0f) j["x"] = e.x;
  if (e.y != 0.0f) j["y"] = e.y;
  if (e.source != 0) j["source"] = e.source;
  return j;
}

// An entry's x and y, where given: finite numbers that fit a float.
bool ReadXY(const json& j, float& x, float& y, std::string& error) {
  // A missing key leaves its output untouched, so callers set x and y beforehand.
  for (auto [key, field] : {std::pair{"x", &x}, std::pair{"y", &y}}) {
    if (!j.contains(key)) continue;
    const json& v = j[key];
    // The comparison is negated so that NaN, which fails every comparison, is refused too. The
    // range is tested as a double: 1e39 is a valid double but too large for a float.
    if (!v.is_number() || !(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()))
      return error = std::string("event ") + key + " must be a finite number", false;
    *field = v.get<float>();
  }
  return true;
}

bool EventFromJson(const json& j, InputEvent& e, std::string& error) {
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) return error = "event without a kind", false;
  auto kind = InputEvent::ParseKind(j["kind"].get<std::string>());
  if (!kind) return error = "unknown event kind \"" + j["kind"].get<std::string>() + "\"", false;
  e = {};
  e.kind = *kind;
  if (j.contains("name")) {
    if (!j["name"].is_string()) return error = "event name must be a string", false;
    e.name = j["name"].get<std::string>();
  }
  if (!ReadXY(j, e.x, e.y, error)) return false;
  if (j.contains("source")) {
    if (!j["source"].is_number_integer()) return error = "event source must be an integer", false;
    e.source = j["source"].get<int>();
  }
  return true;
}

// Serves both directions: PointerToJson looks up the name, UiEntryFromJson the kind. The names are
// part of the file format, so changing one makes existing recordings unreadable.
constexpr std::pair<PointerEvent::Kind, const char*> kPointerKinds[] = {
    {PointerEvent::Kind::Down, "PointerDown"}, {PointerEvent::Kind::Move, "PointerMove"}, {PointerEvent::Kind::Up, "PointerUp"}};
constexpr const char* kHover = "Hover";
constexpr const char* kNoPoint = "none";

json PointerToJson(const PointerEvent& e) {
  const char* kind = "PointerDown";
  for (const auto& [k, name] : kPointerKinds)
    if (k == e.kind) kind = name;
  return {{"kind", kind}, {"source", e.id}, {"x", e.x}, {"y", e.y}};
}

json HoverToJson(const std::optional<Vec2>& point) {
  // "No point" needs its own mark, because a Hover entry without x and y reads back as the point
  // (0, 0).
  if (!point) return {{"kind", kHover}, {"name", kNoPoint}};
  return {{"kind", kHover}, {"x", point->x}, {"y", point->y}};
}

// What the UI took from the pointer, beside the input events.
struct UiEntry {
  // For Hover, an empty hover member means the mouse has no point; kind alone tells whether there
  // is an entry at all.
  enum class Kind { None, Pointer, Hover } kind = Kind::None;
  PointerEvent pointer;
  std::optional<Vec2> hover;
};

// Kind::None for an input event; false with error for a malformed pointer or hover entry.
bool UiEntryFromJson(const json& j, UiEntry& out, std::string& error) {
  out = {};
  // A malformed kind is passed on as None, so that EventFromJson, which the caller tries next,
  // reports the error.
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) return true;
  const std::string kind = j["kind"].get<std::string>();
  const auto* pointer = std::find_if(std::begin(kPointerKinds), std::end(kPointerKinds),
                                     [&](const auto& k) { return kind == k.second; });
  const bool hover = kind == kHover;
  if (!hover && pointer == std::end(kPointerKinds)) return true;
  float x = 0.0f, y = 0.0f;
  if (!ReadXY(j, x, y, error)) return false;
  if (hover) {
    out.kind = UiEntry::Kind::Hover;
    if (j.value("name", "") != kNoPoint) out.hover = Vec2(x, y);
    return true;
  }
  if (j.contains("source") && !j["source"].is_number_integer()) return error = "event source must be an integer", false;
  out.kind = UiEntry::Kind::Pointer;
  out.pointer = PointerEvent{pointer->first, j.value("source", 0), x, y};
  return true;
}

// At most 16 digits, which is what 64 bits hold. from_chars stops at the first character it can't
// use, so the end check is what refuses "12g" or "0x12" instead of taking 0x12 or 0.
bool ParseHex(const std::string& text, uint64_t& out) {
  if (text.empty() || text.size() > 16) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Destroying an open recorder closes the file without an end line; Close has to be called for
// that, while the world still exists.
InputRecorder::~InputRecorder() = default;

// An existing file at path is emptied. The header comes first because the replayer refuses any
// record before it.
bool InputRecorder::Open(const std::string& path, uint64_t seed, const std::string& startScene, std::string& error) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    error = "cannot write recording " + path;
    return false;
  }
  WriteLine(json{{"kage_recording", 1}, {"seed", seed}, {"scene", startScene}}.dump());
  return true;
}

void InputRecorder::WriteLine(const std::string& line) {
  // Flushed per line so a crashed run still leaves a replayable file.
  out_ << line << '\n';
  out_.flush();
}

void InputRecorder::NotePointer(const PointerEvent& e) {
  // Dropped while no file is open, since AfterFrame would then never empty the list.
  if (out_.is_open()) pointers_.push_back(e);
}

void InputRecorder::NoteHover(std::optional<Vec2> point) {
  // The outer optional is empty until the first call, so even a first "no point" counts as a
  // change and is written. If the point changes several times within a frame, the last one is
  // kept.
  if (!out_.is_open() || (hover_ && *hover_ == point)) return;
  hover_ = point;
  hoverChanged_ = true;
}

void InputRecorder::AfterFrame(const InputSystem& input, World& world) {
  if (!out_.is_open()) return;
  const int64_t frame = Time::frameCount;
  if (!input.AppliedEvents().empty() || !pointers_.empty() || hoverChanged_) {
    json events = json::array();
    for (const auto& e : input.AppliedEvents()) events.push_back(EventToJson(e));
    // The replayer sorts entries into separate lists, so order is kept among input events and
    // among pointer events, but not between the two groups.
    if (hoverChanged_) events.push_back(HoverToJson(*hover_));
    for (const auto& p : pointers_) events.push_back(PointerToJson(p));
    pointers_.clear();
    hoverChanged_ = false;
    WriteLine(json{{"frame", frame}, {"events", std::move(events)}}.dump());
  }
  // A frame with input that is also a multiple of the interval, such as 120, gets two lines with
  // the same frame number.
  if (frame % kHashInterval == 0) WriteLine(json{{"frame", frame}, {"hash", HashToHex(HashWorld(world))}}.dump());
}

void InputRecorder::Close(World& world) {
  if (!out_.is_open()) return;
  // This line's frame number is what lets a replay run on to the true end when the last frames had
  // no input. It may repeat the frame AfterFrame has just hashed, which the replayer accepts.
  WriteLine(json{{"frame", Time::frameCount}, {"hash", HashToHex(HashWorld(world))}, {"end", true}}.dump());
  out_.close();
}

bool InputReplayer::Open(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) return error = "cannot read recording " + path, false;
  // Cleared so that a replayer can be opened again. After a failure the maps may hold the records
  // before the bad line, so play only after true.
  events_.clear();
  pointers_.clear();
  hovers_.clear();
  hashes_.clear();
  lastFrame_ = 0;
  std::string line;
  int lineNumber = 0;
  bool header = false;
  // Builds messages such as "run.jsonl:3: bad hash"; blank lines count towards the number.
  auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions off, a syntax error yields a discarded value, tested on the next line.
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    if (!header) {
      if (!j.contains("kage_recording") || j["kage_recording"] != 1) return fail("not a recording (version 1 header)");
      if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return fail("header needs a seed");
      if (j.contains("scene") && !j["scene"].is_string()) return fail("header scene must be a string");
      seed_ = j["seed"].get<uint64_t>();
      scene_ = j.value("scene", "");
      header = true;
      continue;
    }
    if (!j.contains("frame") || !j["frame"].is_number_integer()) return fail("record without a frame");
    // Unsigned first: 2^63 and above must not wrap into a small number.
    if (j["frame"].is_number_unsigned() ? j["frame"].get<uint64_t>() > uint64_t(kMaxFrame)
                                        : j["frame"].get<int64_t>() > kMaxFrame)
      return fail("frame " + j["frame"].dump() + " is beyond the last frame a recording may have (" +
                  std::to_string(kMaxFrame) + ")");
    const int64_t frame = j["frame"].get<int64_t>();
    // Equal frames are allowed, as events and hash come on separate lines. Because lastFrame_
    // starts at 0, this also refuses negative frames.
    if (frame < lastFrame_) return fail("frames go backwards");
    lastFrame_ = frame;
    if (j.contains("events")) {
      if (!j["events"].is_array()) return fail("events must be a list");
      auto& list = events_[frame];
      for (const auto& e : j["events"]) {
        std::string why;
        UiEntry ui;
        // The UI kinds are tried first, since EventFromJson would be asked for a kind that is not
        // an input event's.
        if (!UiEntryFromJson(e, ui, why)) return fail(why);
        if (ui.kind == UiEntry::Kind::Pointer) {
          pointers_[frame].push_back(ui.pointer);
        } else if (ui.kind == UiEntry::Kind::Hover) {
          hovers_[frame] = ui.hover;
        } else {
          InputEvent ev;
          if (!EventFromJson(e, ev, why)) return fail(why);
          list.push_back(std::move(ev));
        }
      }
    }
    if (j.contains("hash")) {
      uint64_t h = 0;
      if (!j["hash"].is_string() || !ParseHex(j["hash"].get<std::string>(), h)) return fail("bad hash");
      hashes_[frame] = h;
    }
  }
  if (!header) {
    lineNumber = 1;
    return fail("empty recording");
  }
  return true;
}

void InputReplayer::BeforeFrame(InputSystem& input) {
  // The counter has not advanced yet, while the recorder wrote its number after the frame: with
  // frameCount at 41, this picks the entries recorded as 42.
  const int64_t frame = Time::frameCount + 1;
  // Emptied first, so a frame without entries doesn't repeat the previous frame's pointer input.
  nextPointers_.clear();
  nextHover_.reset();
  if (auto p = pointers_.find(frame); p != pointers_.end()) nextPointers_ = p->second;
  if (auto h = hovers_.find(frame); h != hovers_.end()) nextHover_ = h->second;
  auto it = events_.find(frame);
  if (it == events_.end()) return;
  for (const auto& e : it->second) input.Queue(e);
}

bool InputReplayer::AfterFrame(World& world, std::string& error) {
  auto it = hashes_.find(Time::frameCount);
  // Frames without a recorded hash pass unchecked, so a drift that begins in frame 61 is first
  // reported at 120, or at the end line if that comes sooner.
  if (it == hashes_.end()) return true;
  const uint64_t now = HashWorld(world);
  if (now == it->second) return true;
  error = "replay drifted at frame " + std::to_string(it->first) + ": recorded hash " + HashToHex(it->second) +
          ", replayed hash " + HashToHex(now);
  return false;
}

bool InputReplayer::finished() const { return Time::frameCount >= lastFrame_; }

}  // namespace kage

/*
 * Turns one line of JSON into one operation on the running game and one line of JSON back. Handle
 * checks the text, finds the command in the table from Handlers, and puts the handler's fields
 * after "ok". A handler reads its arguments through the Need functions and gives up by throwing
 * RequestError, which Handle turns into an error answer. Game values pass through ToJson and
 * FromJson, where a reference is written as a path text. The input commands only queue events, so
 * a step, run or until has to follow before frames run with them.
 */
#include "engine/automation/automation_driver.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "engine/assets/json_text.h"
#include "engine/audio/audio_trace.h"
#include "engine/automation/world_hash.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/platform/ad_trace.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/runtime.h"

namespace kage {
namespace {

using json = nlohmann::json;
// Answers keep their keys in the order written, "ok" first.
using Answer = nlohmann::ordered_json;

// Carries a message for the client. Handle answers it as it stands, while other standard
// exceptions get "internal error: " put in front.
struct RequestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Since it never returns, it can end a function such as FromJson or Load that owes its caller a
// value.
[[noreturn]] void Fail(const std::string& what) { throw RequestError(what); }

// Built by Handle for one request. It holds references only, so a lambda that captures it, like
// the reader in Until, must not outlive the handler's call.
struct Context {
  Runtime& runtime;
  AutomationDriver& driver;
  // Refers to the driver's own quit_, so setting it here outlasts the request.
  bool& quit;
  SceneManager& scenes() { return runtime.world().sceneManager(); }
};

// ---- request fields ----------------------------------------------------------

const json& Need(const json& req, const char* key) {
  // The result points into req and lives as long as req does. A key whose value is null counts as
  // present, which lets set pass null as its value.
  auto it = req.find(key);
  if (it == req.end()) Fail(fmt::format("missing \"{}\"", key));
  return *it;
}

std::string NeedString(const json& req, const char* key) {
  const json& v = Need(req, key);
  if (!v.is_string()) Fail(fmt::format("\"{}\" must be a string", key));
  return v.get<std::string>();
}

int64_t NeedCount(const json& req, const char* key) {
  const json& v = Need(req, key);
  // A number written 3.0 is a float to the parser and is refused. An unsigned number above the
  // int64 range turns negative in the conversion, so the same test refuses it.
  if (!v.is_number_integer() || v.get<int64_t>() < 0) Fail(fmt::format("\"{}\" must be a whole number >= 0", key));
  return v.get<int64_t>();
}

double NeedNumber(const json& req, const char* key) {
  const json& v = Need(req, key);
  if (!v.is_number()) Fail(fmt::format("\"{}\" must be a number", key));
  return v.get<double>();
}

// ---- objects and components --------------------------------------------------

GameObject* FindObject(SceneManager& scenes, const std::string& path) {
  // The first scene in search order that knows the path wins; null entries in the list are
  // skipped.
  for (Scene* s : scenes.SearchOrder())
    if (GameObject* o = s ? s->FindByPath(path) : nullptr) return o;
  return nullptr;
}

GameObject* NeedObject(Context& ctx, const std::string& path) {
  GameObject* o = FindObject(ctx.scenes(), path);
  if (!o) Fail("no object at " + path);
  return o;
}

// The exact type wins over a derived one ("Behaviour" finds the first behaviour).
Component* FindComponent(GameObject& obj, std::string_view type) {
  // Answered from the object's own accessor, ahead of the loops and without their checks for
  // destruction and type info.
  if (type == "Transform") return obj.transform();
  // Two passes, so an exact match late in the list still beats a derived type early in it. Both
  // pass over components that are marked for destruction or have no type info.
  for (const auto& c : obj.components())
    if (!c->IsMarkedForDestroy() && c->Type() && c->Type()->name == type) return c.get();
  for (const auto& c : obj.components())
    if (!c->IsMarkedForDestroy() && c->Type() && c->Type()->IsA(type)) return c.get();
  return nullptr;
}

Component* NeedComponent(Context& ctx, const json& req) {
  const std::string path = NeedString(req, "path");
  const std::string type = NeedString(req, "component");
  GameObject* obj = NeedObject(ctx, path);
  Component* c = FindComponent(*obj, type);
  if (!c) Fail(fmt::format("no component {} on {}", type, path));
  return c;
}

// The Transform shortcut in FindComponent does not look at Type(), so callers that need the type
// ask here before using it.
const TypeInfo& NeedType(const Component& c) {
  if (!c.Type()) Fail("component type is not registered");
  return *c.Type();
}

// "/Path" is the object, "/Path#Type" a component on it.
Object* ResolveReference(Context& ctx, const std::string& text) {
  // Without a '#', substr(0, npos) is the whole text and the object itself is the result.
  // "/HUD#Button" splits into "/HUD" and "Button".
  const size_t hash = text.find('#');
  GameObject* obj = FindObject(ctx.scenes(), text.substr(0, hash));
  if (!obj || hash == std::string::npos) return obj;
  return FindComponent(*obj, std::string_view(text).substr(hash + 1));
}

// Writes the form ResolveReference reads, so a reference printed by get can be sent back with set.
// A null pointer fails both casts and prints "?".
std::string ReferenceText(const Object* o) {
  if (auto* go = dynamic_cast<const GameObject*>(o)) return go->Path();
  if (auto* c = dynamic_cast<const Component*>(o)) {
    std::string path = c->gameObject() ? c->gameObject()->Path() : "";
    if (dynamic_cast<const Transform*>(c)) return path + "#Transform";
    return path + "#" + (c->Type() ? c->Type()->name : "?");
  }
  return "?";
}

// ---- values ------------------------------------------------------------------

// Float fields print as their shortest float text (0.1, not 0.100000001490116).
Answer Number(double d) {
  // Only a double that survives the trip through float is shortened. The float 0.1 widened to
  // double prints as "0.1" and is read back as the double 0.1; a double that was 0.1 from the
  // start fails the comparison and goes out as it is. NaN and infinity also pass through, and the
  // JSON library writes them as null.
  if (std::isfinite(d) && static_cast<double>(static_cast<float>(d)) == d)
    return std::strtod(fmt::format("{}", static_cast<float>(d)).c_str(), nullptr);
  return d;
}

Answer ToJson(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null:
      return nullptr;
    case Value::Kind::Bool:
      return v.b;
    case Value::Kind::Int:
      return v.i;
    case Value::Kind::Float:
      return Number(v.f);
    case Value::Kind::String:
      return v.s;
    case Value::Kind::Vector: {
      Answer a = Answer::array();
      for (float f : v.vec) a.push_back(Number(f));
      return a;
    }
    case Value::Kind::Object:
      return ReferenceText(v.object);
    case Value::Kind::List: {
      Answer a = Answer::array();
      for (const Value& e : v.list) a.push_back(ToJson(e));
      return a;
    }
  }
  // A kind without a case above goes out as null.
  return nullptr;
}

// A text that resolves to nothing is an error, not an empty reference. To clear a reference the
// request sends JSON null, which FromJson handles before it gets here.
Value ReferenceValue(Context& ctx, const std::string& text) {
  Object* o = ResolveReference(ctx, text);
  if (!o) Fail("no object at " + text);
  return Value::ObjectRef(o);
}

// A string counts as a path when the target is a reference; {"ref": P} always does.
Value FromJson(Context& ctx, const json& j, bool reference) {
  if (j.is_null()) return Value::Null();
  if (j.is_boolean()) return Value::Bool(j.get<bool>());
  // Must come before the integer branch: the library counts unsigned numbers as integers too, and
  // 9223372036854775808 would wrap to the lowest int64.
  if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    Fail("number out of range: " + j.dump());
  if (j.is_number_integer()) return Value::Int(j.get<int64_t>());
  if (j.is_number()) return Value::Float(j.get<double>());
  if (j.is_string()) return reference ? ReferenceValue(ctx, j.get<std::string>()) : Value::String(j.get<std::string>());
  if (j.is_array()) {
    std::vector<Value> list;
    // The reference flag is handed down, so a list for a reference field may hold plain path
    // texts.
    for (const auto& e : j) list.push_back(FromJson(ctx, e, reference));
    return Value::List(std::move(list));
  }
  // The object must have "ref" as its single key; with a second key it falls through to the error.
  // This form works whatever the flag says, so call arguments can use it too.
  if (auto ref = j.find("ref"); j.size() == 1 && ref != j.end() && ref->is_string())
    return ReferenceValue(ctx, ref->get<std::string>());
  Fail("objects are not values (use {\"ref\": path} for a reference)");
}

bool Matches(const Answer& value, const json& expected) {
  if (value.is_number() && expected.is_number()) {
    const double a = value.get<double>(), b = expected.get<double>();
    // The tolerance is absolute up to 1 and relative above it, which lets a float field meet a
    // decimal text. For 0.5 it is 0.0001; for 100 it is 0.01, so 99.995 matches. NaN matches
    // nothing.
    return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
  }
  if (value.is_array() && expected.is_array()) {
    if (value.size() != expected.size()) return false;
    for (size_t k = 0; k < value.size(); ++k)
      if (!Matches(value[k], expected[k])) return false;
    return true;
  }
  if (value.is_boolean() && expected.is_boolean()) return value.get<bool>() == expected.get<bool>();
  if (value.is_string() && expected.is_string()) return value.get<std::string>() == expected.get<std::string>();
  // Values of different kinds are unequal: 1 does not match true, and null matches only null.
  return value.is_null() && expected.is_null();
}

// The reference points at the registered field info. Until keeps it across frames, so that info
// has to stay in place.
const FieldInfo& NeedStaticField(const std::string& cls, const std::string& field) {
  const TypeInfo* type = TypeRegistry::Find(cls);
  if (!type) Fail("unknown class " + cls);
  const FieldInfo* f = type->FindStaticField(field);
  if (!f) Fail(fmt::format("unknown class-level field \"{}\" of {}", field, cls));
  return *f;
}

// `label` names the field in the refusal of a read-only one.
void SetValue(Context& ctx, const FieldInfo& f, Component* self, const json& value, const std::string& label) {
  if (f.readOnly) Fail(label + " is read-only");
  std::string err;
  // Whether a plain text is read as a path depends on the field's typeName. For a class-level
  // field self is null. A setter that returns false has its text from err put in the answer.
  if (!f.set(self, FromJson(ctx, value, f.typeName == "reference"), err)) Fail(f.name + ": " + err);
}

// An optional "index" (a number, or a list of them for nested tables) picks one entry of a list value.
Value Entry(Value v, const json& req) {
  auto it = req.find("index");
  if (it == req.end()) return v;
  // A single number becomes a list of one step, so both forms share the loop. With [1, 2], entry 1
  // is taken first, then entry 2 of that; counting starts at 0. An empty list takes no step and
  // gives the whole value.
  const json steps = it->is_array() ? *it : json::array({*it});
  for (const json& step : steps) {
    if (!step.is_number_integer()) Fail("\"index\" must be a whole number or a list of them");
    if (v.kind != Value::Kind::List) Fail("\"index\" needs a list");
    const int64_t k = step.get<int64_t>();
    if (k < 0 || static_cast<size_t>(k) >= v.list.size())
      Fail(fmt::format("index {} is outside a list of {}", k, v.list.size()));
    // The entry lives inside v.list, so it is moved out first; assigning it straight to v would
    // overwrite the list that still holds it.
    Value picked = std::move(v.list[static_cast<size_t>(k)]);
    v = std::move(picked);
  }
  return v;
}

// ---- frames ------------------------------------------------------------------

bool StepFrame(Context& ctx) {
  // Tested before the frame, so no frame starts after a quit request. A quit raised during the
  // frame still returns true here and shows up on the next call.
  if (ctx.runtime.quitRequested()) return false;
  ctx.runtime.Frame(Runtime::kHeadlessFrame);
  return true;
}

Answer FrameAnswer() { return {{"frame", Time::frameCount}, {"time", Number(Time::time)}}; }

Answer Step(Context& ctx, const json& req) {
  const int64_t frames = NeedCount(req, "frames");
  // With 0 frames nothing runs and the answer gives the present frame. A quit ends the loop early
  // without an error; the client can tell from the frame number.
  for (int64_t k = 0; k < frames && StepFrame(ctx); ++k) {
  }
  return FrameAnswer();
}

Answer RunSeconds(Context& ctx, const json& req) {
  const double seconds = NeedNumber(req, "seconds");
  if (!(seconds >= 0.0)) Fail("\"seconds\" must be >= 0");
  // This branch counts frames instead of reading a clock. The 1e-9 margin keeps rounding in the
  // sum from adding a frame: 0.05 seconds at 1/60 s per frame stops after 3.
  if (ctx.runtime.options().headless) {
    // Headless real time is the fixed frame time.
    for (double elapsed = 0.0; elapsed + 1e-9 < seconds && StepFrame(ctx); elapsed += Runtime::kHeadlessFrame) {
    }
    return FrameAnswer();
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  // The first frame has nothing measured before it and takes the fixed frame time; each later one
  // is given the time its predecessor took.
  double delta = Runtime::kHeadlessFrame;
  // The clock is read between frames, so the last frame may run past the requested time. Zero
  // seconds runs none.
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds && !ctx.runtime.quitRequested()) {
    ctx.runtime.Frame(delta);
    const auto now = Clock::now();
    delta = std::chrono::duration<double>(now - last).count();
    last = now;
  }
  return FrameAnswer();
}

Answer Until(Context& ctx, const json& req) {
  const json& expected = Need(req, "eq");
  const int64_t maxFrames = NeedCount(req, "max_frames");
  // Both forms of the request end up as this one function, which the loop below calls before each
  // frame. An empty result means the value cannot be had yet, with the reason in the text.
  std::function<std::optional<Answer>(std::string&)> read;
  std::string what;
  if (req.contains("static")) {
    const std::string name = NeedString(req, "static");
    // Split at the last dot, so the class name may contain dots itself.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) Fail("\"static\" must read Class.field");
    // Looked up once, so a wrong class or field fails at once, before a frame has run.
    const FieldInfo& f = NeedStaticField(name.substr(0, dot), name.substr(dot + 1));
    // f is itself a reference, so the lambda binds to the field info and not to this block's local
    // name, and stays valid in the loop below.
    read = [&f](std::string&) { return std::optional<Answer>(ToJson(f.get(nullptr))); };
    what = name;
  } else {
    // The object may appear later (a scene load), so a failed lookup just means "not yet".
    const std::string path = NeedString(req, "path");
    const std::string type = NeedString(req, "component");
    const std::string field = NeedString(req, "field");
    // The texts are copied because these locals end with the block. The object is looked up anew
    // on each read, since a pointer kept across frames could outlive its object.
    read = [&ctx, path, type, field](std::string& why) -> std::optional<Answer> {
      GameObject* obj = FindObject(ctx.scenes(), path);
      Component* c = obj ? FindComponent(*obj, type) : nullptr;
      if (!c) {
        why = obj ? fmt::format("no component {} on {}", type, path) : "no object at " + path;
        return std::nullopt;
      }
      Value v;
      // A wrong field name also counts as "not yet" and is reported only once max_frames have run.
      if (!TypeRegistry::GetField(*c, field, v, why)) return std::nullopt;
      return ToJson(v);
    };
    what = fmt::format("{} {}.{}", path, type, field);
  }
  int64_t frames = 0;
  std::string why;
  for (;;) {
    // Reading comes before stepping, so a value that already matches answers 0 frames. With
    // max_frames 10 there are up to 11 reads around 10 frames.
    std::optional<Answer> value = read(why);
    if (value && Matches(*value, expected)) break;
    if (value) why = "last value " + value->dump();
    if (frames >= maxFrames)
      Fail(fmt::format("{} did not become {} in {} frames ({})", what, expected.dump(), maxFrames, why));
    if (!StepFrame(ctx)) Fail("quit requested while waiting for " + what);
    ++frames;
  }
  return {{"frames", frames}};
}

// ---- input -------------------------------------------------------------------

Answer OnOff(Context& ctx, const json& req, InputEvent::Kind down, InputEvent::Kind up) {
  const std::string name = NeedString(req, "name");
  const std::string action = NeedString(req, "action");
  // The zeros are the axis slots that Axes fills; here the name tells which button or key is
  // meant. The name is queued as given, with no check for a known one.
  auto queue = [&](InputEvent::Kind kind) { ctx.runtime.input().Queue({kind, name, 0, 0, kSourceAutomation}); };
  if (action == "press") {
    queue(down);
  } else if (action == "release") {
    queue(up);
  } else if (action == "tap") {
    // The input system holds the release back to the next frame.
    queue(down);
    queue(up);
  } else {
    Fail("\"action\" must be press, release or tap");
  }
  return Answer::object();
}

Answer Button(Context& ctx, const json& req) {
  return OnOff(ctx, req, InputEvent::Kind::ButtonDown, InputEvent::Kind::ButtonUp);
}
Answer Key(Context& ctx, const json& req) {
  return OnOff(ctx, req, InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp);
}
Answer Pad(Context& ctx, const json& req) {
  return OnOff(ctx, req, InputEvent::Kind::PadButtonDown, InputEvent::Kind::PadButtonUp);
}

// limit bounds each axis: a stick reads -1..1; a look delta past a few
// thousand only spins the camera, and a few huge ones add up to infinity.
Answer Axes(Context& ctx, const json& req, InputEvent::Kind kind, double limit) {
  auto axis = [&](const char* key) {
    const double v = NeedNumber(req, key);
    // The limit itself is allowed. Testing the double before it is narrowed also refuses values
    // too big for a float.
    if (std::fabs(v) > limit) Fail(fmt::format("\"{}\" must lie in -{}..{}", key, limit, limit));
    return static_cast<float>(v);
  };
  // Both axes are read before anything is queued, so a bad "y" does not leave half a movement
  // behind.
  const float x = axis("x"), y = axis("y");
  ctx.runtime.input().Queue({kind, "", x, y, kSourceAutomation});
  return Answer::object();
}
Answer Stick(Context& ctx, const json& req) { return Axes(ctx, req, InputEvent::Kind::Stick, 1.0); }
Answer Look(Context& ctx, const json& req) { return Axes(ctx, req, InputEvent::Kind::Look, 10000.0); }

// Calls the Button's Click directly and bypasses the input queue, so the checks for active,
// enabled and interactable are made here.
Answer Click(Context& ctx, const json& req) {
  const std::string path = NeedString(req, "path");
  GameObject* obj = NeedObject(ctx, path);
  if (!obj->activeInHierarchy()) Fail(path + " is inactive");
  Component* button = nullptr;
  // The loop runs to the end, but the first match is kept. Types derived from Button count as
  // well.
  for (const auto& c : obj->components())
    if (!c->IsMarkedForDestroy() && c->Type() && c->Type()->IsA("Button")) button = button ? button : c.get();
  if (!button) Fail("no Button at " + path);
  auto* behaviour = dynamic_cast<Behaviour*>(button);
  const FieldInfo* interactable = button->Type()->FindField("interactable");
  // A Button type without this field, or with one that is not a bool, counts as interactable.
  const bool off = interactable && interactable->get(button).kind == Value::Kind::Bool && !interactable->get(button).b;
  if (off || (behaviour && !behaviour->IsEnabled())) Fail(path + " is not interactable");
  Value result;
  std::string err;
  if (!TypeRegistry::Call(*button, "Click", {}, result, err)) Fail(err);
  return Answer::object();
}

// ---- queries -----------------------------------------------------------------

Answer Find(Context& ctx, const json& req) {
  const int given = int(req.contains("name")) + int(req.contains("tag")) + int(req.contains("component"));
  if (given != 1) Fail("find needs exactly one of \"name\", \"tag\", \"component\"");
  std::function<bool(const GameObject&)> match;
  if (req.contains("name")) {
    match = [name = NeedString(req, "name")](const GameObject& o) { return o.name == name; };
  } else if (req.contains("tag")) {
    match = [tag = NeedString(req, "tag")](const GameObject& o) { return o.tag == tag; };
  } else {
    const std::string type = NeedString(req, "component");
    // Without this check a misspelt type would give an empty list, which reads like a true "none
    // found".
    if (!TypeRegistry::Find(type)) Fail("unknown component type " + type);
    match = [type](const GameObject& o) {
      for (const auto& c : o.components())
        if (!c->IsMarkedForDestroy() && c->Type() && c->Type()->IsA(type)) return true;
      return false;
    };
  }
  // Inactive objects are listed too, with their state, for every kind of find.
  Answer paths = Answer::array();
  for (Scene* s : ctx.scenes().SearchOrder()) {
    if (!s) continue;
    s->ForEach([&](GameObject& o) {
      if (!o.IsMarkedForDestroy() && match(o)) paths.push_back({{"path", o.Path()}, {"active", o.activeInHierarchy()}});
      return true;
    });
  }
  return {{"paths", std::move(paths)}};
}

Answer Get(Context& ctx, const json& req) {
  Component* c = NeedComponent(ctx, req);
  const std::string field = NeedString(req, "field");
  Value v;
  std::string err;
  if (!TypeRegistry::GetField(*c, field, v, err)) Fail(err);
  return {{"value", ToJson(Entry(std::move(v), req))}};
}

Answer Set(Context& ctx, const json& req) {
  Component* c = NeedComponent(ctx, req);
  const std::string field = NeedString(req, "field");
  const json& value = Need(req, "value");
  const TypeInfo& type = NeedType(*c);
  const FieldInfo* f = type.FindField(field);
  if (!f) Fail(fmt::format("unknown field \"{}\" of {}", field, type.name));
  SetValue(ctx, *f, c, value, type.name + "." + field);
  // Read back from the field instead of echoing the request, so the client sees what the setter
  // really stored.
  return {{"value", ToJson(f->get(c))}};
}

Answer Call(Context& ctx, const json& req) {
  Component* c = NeedComponent(ctx, req);
  const std::string method = NeedString(req, "method");
  const TypeInfo& type = NeedType(*c);
  if (!type.FindMethod(method)) Fail(fmt::format("unknown method \"{}\" of {}", method, type.name));
  const json noArgs = json::array();
  const json& given = req.contains("args") ? req["args"] : noArgs;
  if (!given.is_array()) Fail("\"args\" must be a list");
  std::vector<Value> args;
  // Texts stay texts at first; the loop below turns one into a reference only when the call asks
  // for it.
  for (const auto& a : given) args.push_back(FromJson(ctx, a, false));
  // Argument types are only known to the call itself: a text it rejects for
  // want of a reference is retried as a path.
  for (size_t attempt = 0;; ++attempt) {
    Value result;
    std::string err;
    if (TypeRegistry::Call(*c, method, args, result, err)) return {{"value", ToJson(result)}};
    size_t index = 0;
    // The retry depends on the wording of the call's error and uses the number after "argument" as
    // a zero-based index. Each retry turns one text into a reference, so none is converted twice,
    // and two arguments allow at most three calls.
    if (attempt < args.size() && err.find("expected a reference") != std::string::npos &&
        std::sscanf(err.c_str(), "argument %zu", &index) == 1 && index < args.size() &&
        args[index].kind == Value::Kind::String) {
      // A text that is no valid path ends the request here with "no object at".
      args[index] = ReferenceValue(ctx, args[index].s);
      continue;
    }
    Fail(err);
  }
}

Answer Static(Context&, const json& req) {
  const FieldInfo& f = NeedStaticField(NeedString(req, "class"), NeedString(req, "field"));
  return {{"value", ToJson(Entry(f.get(nullptr), req))}};
}

Answer SetStatic(Context& ctx, const json& req) {
  const std::string cls = NeedString(req, "class");
  const FieldInfo& f = NeedStaticField(cls, NeedString(req, "field"));
  SetValue(ctx, f, nullptr, Need(req, "value"), cls + "." + f.name);
  return {{"value", ToJson(f.get(nullptr))}};
}

// These braces make a JSON array; the library builds an object only from a list of key and value
// pairs.
Answer Vector(const Vec3& v) { return {Number(v.x), Number(v.y), Number(v.z)}; }

Answer TransformOf(Context& ctx, const json& req) {
  GameObject* obj = NeedObject(ctx, NeedString(req, "path"));
  const Transform* t = obj->transform();
  return {{"position", Vector(t->position())},
          {"rotation", Vector(t->eulerAngles())},
          {"localPosition", Vector(t->localPosition())},
          {"localRotation", Vector(t->localEulerAngles())},
          {"active", obj->activeInHierarchy()}};
}

Answer SceneInfo(Context& ctx, const json&) {
  Scene* s = ctx.scenes().activeScene();
  return {{"scene", s ? s->name() : ""},
          {"frame", Time::frameCount},
          {"time", Number(Time::time)},
          {"timeScale", Number(Time::timeScale)}};
}

Answer Load(Context& ctx, const json& req) {
  const std::string name = NeedString(req, "scene");
  SceneManager& scenes = ctx.scenes();
  // Needed for reloading the active scene: its name matches even before the load, so only a higher
  // count proves that the switch took place.
  const uint64_t before = scenes.scenesLoaded();
  scenes.LoadScene(name);
  // The switch happens at the end of a frame; answer once it has.
  if (!StepFrame(ctx)) Fail("quit requested before the scene loaded");
  if (scenes.scenesLoaded() > before && scenes.activeScene() && scenes.activeScene()->name() == name) {
    Answer a = {{"scene", name}};
    a.update(FrameAnswer());
    return a;
  }
  const std::string marker = fmt::format("scene \"{}\" failed to load", name);
  // LoadScene hands back no result here, so the reason for a failure is looked up in the log
  // trace. If no line contains the marker, the marker itself becomes the error.
  for (const LogLine& line : Log::PeekTrace())
    if (line.text.find(marker) != std::string::npos) Fail(line.text);
  Fail(marker);
}

Answer LogLines(Context&, const json&) {
  Answer lines = Answer::array();
  for (const LogLine& l : Log::TakeTrace())
    lines.push_back({{"frame", l.frame}, {"level", Log::LevelName(l.level)}, {"text", l.text}});
  return {{"lines", std::move(lines)}};
}

Answer Audio(Context&, const json&) {
  Answer events = Answer::array();
  for (const AudioEvent& e : AudioTrace::Take())
    events.push_back({{"frame", e.frame},
                      {"time", Number(e.time)},
                      {"source", e.source},
                      {"event", e.event},
                      {"clip", e.clip},
                      {"loop", e.loop},
                      {"pitch", Number(e.pitch)},
                      {"volume", Number(e.volume)},
                      {"muted", e.muted}});
  return {{"events", std::move(events)}};
}

Answer Ads(Context& ctx, const json&) {
  if (!ctx.driver.adsEvents) return {{"events", Answer::array()}};
  // The hook can be replaced from outside, so its text is parsed without exceptions and must prove
  // to be an array before it goes into the answer.
  Answer events = Answer::parse(ctx.driver.adsEvents(), nullptr, false);
  if (events.is_discarded() || !events.is_array()) Fail("the ad services gave no event list");
  return {{"events", std::move(events)}};
}

Answer Prefs(Context&, const json&) {
  // The store's keys come sorted and unique: append them, since an ordered
  // object's operator[] searches every key before it.
  const std::map<std::string, int> stored = KeyValueStore::Default().Values();
  Answer values = Answer::object();
  // In ordered_json an object is a vector of pairs, which is why reserve and emplace_back exist
  // here. The append skips the duplicate check, so the keys have to be unique already.
  auto& entries = values.get_ref<Answer::object_t&>();
  entries.reserve(stored.size());
  for (const auto& [key, value] : stored) entries.emplace_back(key, value);
  return {{"values", std::move(values)}};
}

Answer Hash(Context& ctx, const json&) { return {{"hash", HashToHex(HashWorld(ctx.runtime.world()))}}; }

Answer Screenshot(Context& ctx, const json& req) {
  const std::string file = NeedString(req, "file");
  if (!ctx.driver.screenshot) Fail("screenshot needs a window or --offscreen");
  std::string err;
  if (!ctx.driver.screenshot(file, err)) Fail(err.empty() ? "screenshot failed" : err);
  return Answer::object();
}

Answer Quit(Context& ctx, const json&) {
  // quit_ ends the loop in Run, and RequestQuit is what StepFrame tests. The answer to this
  // request is still written, since Run looks at the flags only before reading the next line.
  ctx.quit = true;
  ctx.runtime.RequestQuit();
  return Answer::object();
}

using Handler = Answer (*)(Context&, const json&);

// Built on first use and kept from then on. A new command needs a function with the Handler
// signature and an entry here.
const std::map<std::string, Handler, std::less<>>& Handlers() {
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {"step", Step},
      {"run", RunSeconds},
      {"until", Until},
      {"button", Button},
      {"key", Key},
      {"pad", Pad},
      {"stick", Stick},
      {"look", Look},
      {"click", Click},
      {"find", Find},
      {"get", Get},
      {"set", Set},
      {"call", Call},
      {"static", Static},
      {"setstatic", SetStatic},
      {"transform", TransformOf},
      {"scene", SceneInfo},
      {"load", Load},
      {"log", LogLines},
      {"audio", Audio},
      {"ads", Ads},
      {"prefs", Prefs},
      {"hash", Hash},
      {"screenshot", Screenshot},
      {"quit", Quit},
  };
  return handlers;
}

std::string ErrorAnswer(const std::string& error) {
  // Error texts may repeat bytes of the request. With the default setting dump throws on invalid
  // UTF-8; replace keeps that exception from escaping Handle.
  return Answer{{"ok", false}, {"error", error}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// The runtime is held by reference and must outlive the driver.
AutomationDriver::AutomationDriver(Runtime& runtime) : adsEvents(AdTrace::TakeJson), runtime_(runtime) {}

bool AutomationDriver::quitRequested() const { return quit_ || runtime_.quitRequested(); }

std::string AutomationDriver::Handle(std::string_view requestLine) {
  // Values are walked recursively (conversion, comparison, the answer's dump).
  if (std::string problem = JsonDepthProblem(requestLine); !problem.empty()) return ErrorAnswer("request " + problem);
  // Exceptions are turned off here, so bad text comes back as a discarded value.
  const json req = json::parse(requestLine, nullptr, false);
  if (req.is_discarded()) return ErrorAnswer("bad JSON");
  if (!req.is_object()) return ErrorAnswer("a request is a JSON object");
  auto cmd = req.find("cmd");
  if (cmd == req.end() || !cmd->is_string()) return ErrorAnswer("missing \"cmd\"");
  const auto& handlers = Handlers();
  auto it = handlers.find(cmd->get<std::string>());
  if (it == handlers.end()) return ErrorAnswer("unknown cmd \"" + cmd->get<std::string>() + "\"");
  Context ctx{runtime_, *this, quit_};
  // An error answer undoes nothing: an until that runs out of frames has still run them.
  try {
    Answer answer = {{"ok", true}};
    // "ok" is written first and update appends the handler's fields behind it. A handler field
    // named "ok" would replace it.
    answer.update(it->second(ctx, req));
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const RequestError& e) {
    // RequestError is itself a std::exception, so its catch has to stand before the general one.
    return ErrorAnswer(e.what());
  } catch (const std::exception& e) {
    // A failing game call must not end the session.
    return ErrorAnswer(std::string("internal error: ") + e.what());
  }
}

void AutomationDriver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!quitRequested() && std::getline(in, line)) {
    // The '\r' lets empty lines with Windows line ends count as blank; blank lines get no answer.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << Handle(line) << '\n';
    // A client that waits for each answer before it sends the next request would hang on a
    // buffered one.
    out.flush();
  }
}

}  // namespace kage

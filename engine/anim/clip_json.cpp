// The JSON clip format. A clip is mostly named poses placed at times:
//
//   {
//     "length": 1.0, "loop": true, "curve": "smooth",
//     "poses": {
//       "stepL": {"leftUpperLeg": [-30, 0, 0], "rightUpperLeg": [25, 0, 0], "hips": {"pos": [0, 0.98, 0]}},
//       "stepR": {"mirror": "stepL"},
//       "passL": {"base": "stepL", "leftLowerLeg": [45, 0, 0]}
//     },
//     "keys": [{"t": 0, "pose": "stepL"}, {"t": 0.25, "pose": "passL"}, {"t": 0.5, "pose": "stepR"},
//              {"t": 0.75, "mirror": "passL"}, {"t": 1, "pose": "stepL", "bones": {"chest": [0, 5, 0]}}],
//     "tracks": {"head": [[0, [0, 0, 0]], [0.5, {"rot": [0, 10, 0], "pos": [0, 0.1, 0]}]]},
//     "rootMotion": {"velocity": [0, 0, 1.5], "turn": 0},
//     "events": [{"t": 0.25, "method": "FootStep", "arg": 0}],
//     "properties": [{"path": "Bubble", "component": "RectTransform", "field": "sizeDelta",
//                     "keys": [[0, [0, 0]], [0.3, [200, 80]]]}]
//   }
//
// Rotations are local Euler degrees (pitch, yaw, roll); positions are local
// metres. "mirror" swaps left and right bones and reflects them across the
// character's middle plane. rootMotion also takes "keys": [[t, [x, y, z], yaw], ...]
// with displacement and yaw accumulated from the clip's start.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/animation_clip.h"
#include "engine/assets/json_text.h"
#include "engine/core/type_registry.h"

namespace kage {
namespace {

using json = nlohmann::json;

// Carries a message that already names the label and the field. It never leaves the loader:
// LoadFromText catches it as std::exception and turns it into the error string.
struct ClipError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The two flags tell an unset channel from one set to zero. Merge and AddKey look at the flags,
// not at the values, so a pose can key a rotation without pinning the position.
struct BonePose {
  bool hasRotation = false;
  bool hasPosition = false;
  Vec3 euler{0.0f};
  Vec3 position{0.0f};
};
using Pose = std::map<std::string, BonePose>;

// Swaps the prefix and keeps the rest: "leftUpperLeg" becomes "rightUpperLeg". A name with neither
// prefix, such as "hips", comes back unchanged, so Mirror reflects that bone in place. The test is
// case-sensitive and looks at the start of the name only.
std::string MirrorName(const std::string& bone) {
  if (bone.rfind("left", 0) == 0) return "right" + bone.substr(4);
  if (bone.rfind("right", 0) == 0) return "left" + bone.substr(5);
  return bone;
}

// Reflection across the YZ plane: pitch stays, yaw and roll change sign, x flips.
Pose Mirror(const Pose& pose) {
  Pose out;
  for (const auto& [bone, p] : pose) {
    // Copies the flags along with the values, so a channel that was unset stays unset after
    // mirroring.
    BonePose m = p;
    m.euler = Vec3(p.euler.x, -p.euler.y, -p.euler.z);
    m.position = Vec3(-p.position.x, p.position.y, p.position.z);
    out[MirrorName(bone)] = m;
  }
  return out;
}

// Overlays from on into, one channel at a time. If into holds a rotation for a bone and from
// brings a position, the bone ends up with both; where both set the same channel, from wins.
// Callers therefore merge from the most general source to the most specific.
void Merge(Pose& into, const Pose& from) {
  for (const auto& [bone, p] : from) {
    BonePose& d = into[bone];
    if (p.hasRotation) d.hasRotation = true, d.euler = p.euler;
    if (p.hasPosition) d.hasPosition = true, d.position = p.position;
  }
}

constexpr size_t kMaxPoseChain = 64;

class ClipParser {
 public:
  // A parser serves one document: the resolved poses and the track index it gathers belong to that
  // document and to the clip being filled.
  explicit ClipParser(std::string label) : label_(std::move(label)) {}

  void Parse(const json& doc, AnimationClip& clip) {
    if (!doc.is_object()) Fail("/", "a clip must be a JSON object");
    static const char* kKeys[] = {"name", "length", "loop",       "curve",  "poses",
                                  "keys", "tracks", "rootMotion", "events", "properties"};
    // Unknown keys are errors, so a misspelt optional key is reported instead of being silently
    // ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) Fail(it.key(), "unknown key");
    }
    if (auto it = doc.find("name"); it != doc.end()) clip.name = String(*it, "name");
    if (auto it = doc.find("length"); it != doc.end()) clip.length = Number(*it, "length");
    if (auto it = doc.find("loop"); it != doc.end()) clip.loop = Bool(*it, "loop");
    if (auto it = doc.find("curve"); it != doc.end()) {
      std::string c = String(*it, "curve");
      if (c == "linear")
        clip.curve = AnimationClip::Curve::Linear;
      else if (c == "smooth")
        clip.curve = AnimationClip::Curve::Smooth;
      else
        Fail("curve", "expected \"linear\" or \"smooth\"");
    }
    if (auto it = doc.find("poses"); it != doc.end()) {
      if (!it->is_object()) Fail("poses", "expected an object of named poses");
      // Kept as a pointer into doc, which must outlive the parser's work. It has to be set before
      // the keys are read, since NamedPose looks poses up through it on demand, whatever their
      // order in the file.
      poses_ = &*it;
    }
    if (auto it = doc.find("keys"); it != doc.end()) ReadKeys(*it, clip);
    if (auto it = doc.find("tracks"); it != doc.end()) ReadTracks(*it, clip);
    if (auto it = doc.find("events"); it != doc.end()) ReadEvents(*it, clip);
    if (auto it = doc.find("properties"); it != doc.end()) ReadProperties(*it, clip);
    // Read last because a constant velocity may need the clip's length, which ReadRoot then works
    // out from the key and event times gathered above.
    if (auto it = doc.find("rootMotion"); it != doc.end()) ReadRoot(*it, clip);
  }

 private:
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw ClipError(label_ + ": " + field + ": " + problem);
  }

  float Number(const json& v, const std::string& field) const {
    if (!v.is_number()) Fail(field, "expected a number");
    double d = v.get<double>();
    // Checked as a double, before narrowing: 1e30 lies well inside the range of a float, so the
    // cast below cannot overflow.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) Fail(field, "number out of range");
    return static_cast<float>(d);
  }
  bool Bool(const json& v, const std::string& field) const {
    if (!v.is_boolean()) Fail(field, "expected true or false");
    return v.get<bool>();
  }
  std::string String(const json& v, const std::string& field) const {
    if (!v.is_string()) Fail(field, "expected a string");
    return v.get<std::string>();
  }
  Vec3 Vector3(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3) Fail(field, "expected three numbers");
    return Vec3(Number(v[0], field), Number(v[1], field), Number(v[2], field));
  }

  // [x, y, z] is a rotation; {"rot": [...], "pos": [...]} gives either or both.
  BonePose ReadBone(const json& v, const std::string& field) const {
    BonePose p;
    // The array form is shorthand for a rotation alone, so hasPosition stays false and the bone's
    // position is left to other sources.
    if (v.is_array()) {
      p.hasRotation = true;
      p.euler = Vector3(v, field);
      return p;
    }
    if (!v.is_object()) Fail(field, "expected [x, y, z] or {\"rot\": ..., \"pos\": ...}");
    // Either key may be absent, and an empty object gives a BonePose with neither flag set.
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "rot") {
        p.hasRotation = true;
        p.euler = Vector3(*it, field + ".rot");
      } else if (it.key() == "pos") {
        p.hasPosition = true;
        p.position = Vector3(*it, field + ".pos");
      } else {
        Fail(field + "." + it.key(), "unknown key (expected rot or pos)");
      }
    }
    return p;
  }

  // Bones of a pose object; "base" and "mirror" name poses it starts from.
  Pose ReadPose(const json& v, const std::string& field) {
    if (!v.is_object()) Fail(field, "expected an object of bones");
    Pose pose;
    // The order sets the precedence: base first, then the mirrored pose over it, then the bones
    // listed here. With "base": "stepL" and its own "leftLowerLeg", a pose takes all of stepL and
    // replaces just the channels of that bone that it gives.
    if (auto it = v.find("base"); it != v.end()) Merge(pose, NamedPose(String(*it, field + ".base"), field + ".base"));
    if (auto it = v.find("mirror"); it != v.end())
      Merge(pose, Mirror(NamedPose(String(*it, field + ".mirror"), field + ".mirror")));
    for (auto it = v.begin(); it != v.end(); ++it) {
      // Already merged above; without this skip the two reserved words would be read as bone
      // names.
      if (it.key() == "base" || it.key() == "mirror") continue;
      Merge(pose, Pose{{it.key(), ReadBone(*it, field + "." + it.key())}});
    }
    return pose;
  }

  // Resolves a pose on first use and caches it, calling ReadPose, which may call back here for
  // "base" and "mirror". For "stepR", a mirror of "stepL", stepR waits in resolving_ while stepL
  // is read and cached. The returned reference points into a std::map, so poses resolved later do
  // not invalidate it.
  const Pose& NamedPose(const std::string& name, const std::string& field) {
    if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
    if (!poses_ || !poses_->contains(name)) Fail(field, "unknown pose \"" + name + "\"");
    // resolving_ holds the names whose reading has started but not ended. Meeting one of them
    // again means a cycle, such as a pose A based on B while B mirrors A.
    for (const auto& r : resolving_)
      if (r == name) Fail(field, "pose \"" + name + "\" is built on itself");
    // Each link is a level of recursion here: a chain far longer than any
    // hand-made pose would run out of stack.
    if (resolving_.size() >= kMaxPoseChain)
      Fail(field, "poses built on poses more than " + std::to_string(kMaxPoseChain) + " deep");
    resolving_.push_back(name);
    // The const operator[] needs an existing key, which the contains test above ensures.
    Pose p = ReadPose((*poses_)[name], "poses." + name);
    resolving_.pop_back();
    // Cached only after the name has left resolving_, so a pose is either in progress or resolved,
    // not both.
    return resolved_[name] = std::move(p);
  }

  // Finds or creates the track of a bone; tracks keep the order in which bones first appear. The
  // index stores positions, not pointers, because clip.tracks may move its elements as it grows.
  // For the same reason the returned reference holds only until another track is added.
  AnimationClip::BoneTrack& Track(AnimationClip& clip, const std::string& bone) {
    if (auto it = trackIndex_.find(bone); it != trackIndex_.end()) return clip.tracks[it->second];
    trackIndex_[bone] = clip.tracks.size();
    clip.tracks.push_back({bone, {}, {}});
    return clip.tracks.back();
  }

  // Rotations and positions go to separate key lists, so a bone may have different key times in
  // each. Euler degrees are converted here, once per key. Keys are appended in the order read, and
  // "keys" and "tracks" both come through here, so a bone named in both collects its keys in one
  // track.
  void AddKey(AnimationClip& clip, const std::string& bone, float t, const BonePose& p) {
    auto& tr = Track(clip, bone);
    if (p.hasRotation) tr.rotations.push_back({t, math::Euler(p.euler)});
    if (p.hasPosition) tr.positions.push_back({t, p.position});
  }

  // Builds one whole pose per entry, then spreads it over the bones' tracks, each key stamped with
  // the entry's time. Bones the pose does not mention get no key at that time.
  void ReadKeys(const json& keys, AnimationClip& clip) {
    if (!keys.is_array()) Fail("keys", "expected a list");
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string field = "keys[" + std::to_string(i) + "]";
      const json& k = keys[i];
      if (!k.is_object() || !k.contains("t")) Fail(field, "expected {\"t\": time, \"pose\": name, ...}");
      Pose pose;
      // nlohmann::json objects iterate in key order by default, so "mirror" is merged before
      // "pose" and the pose wins where both set a channel.
      for (auto it = k.begin(); it != k.end(); ++it) {
        if (it.key() == "t") continue;
        if (it.key() == "pose")
          Merge(pose, NamedPose(String(*it, field + ".pose"), field + ".pose"));
        else if (it.key() == "mirror")
          Merge(pose, Mirror(NamedPose(String(*it, field + ".mirror"), field + ".mirror")));
        else if (it.key() != "bones")
          Fail(field + "." + it.key(), "unknown key");
      }
      // Merged after the loop because "bones" sorts ahead of "mirror" and "pose" and would
      // otherwise be overwritten by them. In the format example, the key at 1 takes stepL and then
      // lays its own chest rotation over it.
      if (auto it = k.find("bones"); it != k.end()) Merge(pose, ReadPose(*it, field + ".bones"));
      const float t = Number(k["t"], field + ".t");
      for (const auto& [bone, p] : pose) AddKey(clip, bone, t, p);
    }
  }

  void ReadTracks(const json& tracks, AnimationClip& clip) {
    if (!tracks.is_object()) Fail("tracks", "expected an object of bone tracks");
    for (auto it = tracks.begin(); it != tracks.end(); ++it) {
      const std::string field = "tracks." + it.key();
      if (!it->is_array()) Fail(field, "expected a list of keys");
      for (size_t i = 0; i < it->size(); ++i) {
        const json& k = (*it)[i];
        const std::string kf = field + "[" + std::to_string(i) + "]";
        if (!k.is_array() || k.size() != 2) Fail(kf, "expected [time, [x, y, z]] or [time, {\"rot\", \"pos\"}]");
        // The bone name comes from the object key, the time and value from the pair, so [0.5, [0,
        // 10, 0]] under "head" adds one rotation key at 0.5.
        AddKey(clip, it.key(), Number(k[0], kf), ReadBone(k[1], kf));
      }
    }
  }

  void ReadEvents(const json& events, AnimationClip& clip) {
    if (!events.is_array()) Fail("events", "expected a list");
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string field = "events[" + std::to_string(i) + "]";
      const json& e = events[i];
      if (!e.is_object()) Fail(field, "expected {\"t\", \"method\", \"arg\"}");
      AnimationClip::Event ev;
      for (auto it = e.begin(); it != e.end(); ++it) {
        if (it.key() == "t") {
          ev.time = Number(*it, field + ".t");
        } else if (it.key() == "method") {
          ev.method = String(*it, field + ".method");
        } else if (it.key() == "arg") {
          ev.hasArgument = true;
          ev.argument = Argument(*it, field + ".arg");
        } else {
          Fail(field + "." + it.key(), "unknown key");
        }
      }
      // An event without "t" is refused rather than given a default time. The empty test covers
      // both a missing method and one written as "".
      if (!e.contains("t") || ev.method.empty()) Fail(field, "an event needs \"t\" and \"method\"");
      clip.events.push_back(std::move(ev));
    }
  }

  // Keeps the kind of value the JSON text shows: 0 becomes an Int, 0.0 a Float. Null, lists and
  // objects are refused.
  Value Argument(const json& v, const std::string& field) const {
    switch (v.type()) {
      case json::value_t::boolean:
        return Value::Bool(v.get<bool>());
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
        return Value::Int(v.get<int64_t>());
      case json::value_t::number_float:
        return Value::Float(Number(v, field));
      case json::value_t::string:
        return Value::String(v.get<std::string>());
      default:
        Fail(field, "expected a number, a bool or a string");
    }
  }

  // Reads each track's target first and its keys last. The kind of track is not written in the
  // file; it follows from the type of the field being animated.
  void ReadProperties(const json& props, AnimationClip& clip) {
    using Kind = AnimationClip::PropertyTrack::Kind;
    if (!props.is_array()) Fail("properties", "expected a list");
    for (size_t i = 0; i < props.size(); ++i) {
      const std::string field = "properties[" + std::to_string(i) + "]";
      const json& p = props[i];
      if (!p.is_object()) Fail(field, "expected {\"path\", \"component\", \"field\", \"keys\"}");
      AnimationClip::PropertyTrack tr;
      for (auto it = p.begin(); it != p.end(); ++it) {
        if (it.key() == "path")
          tr.path = String(*it, field + ".path");
        else if (it.key() == "component")
          tr.component = String(*it, field + ".component");
        else if (it.key() == "field")
          tr.field = String(*it, field + ".field");
        else if (it.key() != "keys")
          Fail(field + "." + it.key(), "unknown key");
      }
      if (tr.field.empty()) Fail(field + ".field", "missing");
      // Without a component the track can mean just the object's active flag. ApplyProperties
      // handles that kind through SetActive and does not look for a component.
      if (tr.component.empty()) {
        if (tr.field != "active") Fail(field + ".component", "missing (only \"active\" needs none)");
        tr.kind = Kind::Active;
        tr.isBool = true;
      } else {
        // Looked up while loading, so component types must be registered before a clip that
        // animates them is loaded.
        const TypeInfo* type = TypeRegistry::Find(tr.component);
        if (!type) Fail(field + ".component", "unknown component type \"" + tr.component + "\"");
        const FieldInfo* f = type->FindField(tr.field);
        if (!f || f->readOnly)
          Fail(field + ".field", "\"" + tr.field + "\" is not a writable field of " + tr.component);
        const std::string& tn = f->typeName;
        if (tn == "bool") {
          // Bools, ints and enums have no values in between, so they get the Step kind; floats,
          // vectors and colours get Number.
          tr.kind = Kind::Step;
          tr.isBool = true;
        } else if (tn == "int" || tn == "enum") {
          tr.kind = Kind::Step;
        } else if (tn == "float" || tn == "vec2" || tn == "vec3" || tn == "vec4" || tn == "color") {
          tr.kind = Kind::Number;
        } else {
          Fail(field + ".field", "a " + tn + " field cannot be animated");
        }
      }
      auto it = p.find("keys");
      if (it == p.end() || !it->is_array() || it->empty()) Fail(field + ".keys", "expected a list of [time, value]");
      for (size_t k = 0; k < it->size(); ++k) {
        const json& key = (*it)[k];
        const std::string kf = field + ".keys[" + std::to_string(k) + "]";
        if (!key.is_array() || key.size() != 2) Fail(kf, "expected [time, value]");
        AnimationClip::PropertyTrack::Key out;
        out.time = Number(key[0], kf);
        const json& v = key[1];
        if (v.is_boolean()) {
          // Key values are lists of floats for all kinds of field: true is stored as {1}, 0.5 as
          // {0.5} and [200, 80] as {200, 80}.
          out.value.push_back(v.get<bool>() ? 1.0f : 0.0f);
        } else if (v.is_number()) {
          out.value.push_back(Number(v, kf));
        } else if (v.is_array()) {
          for (const auto& e : v) out.value.push_back(Number(e, kf));
        } else {
          Fail(kf, "expected a number, a bool or a list of numbers");
        }
        tr.keys.push_back(std::move(out));
      }
      clip.properties.push_back(std::move(tr));
    }
  }

  void ReadRoot(const json& r, AnimationClip& clip) {
    if (!r.is_object()) Fail("rootMotion", "expected {\"velocity\", \"turn\"} or {\"keys\"}");
    for (auto it = r.begin(); it != r.end(); ++it)
      if (it.key() != "velocity" && it.key() != "turn" && it.key() != "keys")
        Fail("rootMotion." + it.key(), "unknown key");
    // The two forms exclude each other: keys give accumulated displacement directly, while
    // velocity and turn are rates converted to two keys below.
    if (r.contains("keys")) {
      if (r.contains("velocity") || r.contains("turn")) Fail("rootMotion", "give either keys or velocity and turn");
      const json& keys = r["keys"];
      if (!keys.is_array()) Fail("rootMotion.keys", "expected a list");
      for (size_t i = 0; i < keys.size(); ++i) {
        const std::string kf = "rootMotion.keys[" + std::to_string(i) + "]";
        const json& k = keys[i];
        if (!k.is_array() || k.size() < 2 || k.size() > 3) Fail(kf, "expected [time, [x, y, z], yaw]");
        // The yaw may be left out and then counts as 0 for that key; it is not carried over from
        // the key before.
        clip.root.push_back({Number(k[0], kf), Vector3(k[1], kf), k.size() == 3 ? Number(k[2], kf) : 0.0f});
      }
      return;
    }
    Vec3 velocity(0.0f);
    float turn = 0.0f;
    if (auto it = r.find("velocity"); it != r.end()) velocity = Vector3(*it, "rootMotion.velocity");
    if (auto it = r.find("turn"); it != r.end()) turn = Number(*it, "rootMotion.turn");
    // Constant motion over the whole clip; the length is known once every key is in.
    float length = clip.length;
    // An explicit length above 0 is used as it stands. Otherwise the latest bone key or event sets
    // it: keys up to 1.0 and an event at 1.2 give 1.2.
    if (length <= 0.0f) {
      for (const auto& tr : clip.tracks) {
        for (const auto& k : tr.rotations) length = std::max(length, k.time);
        for (const auto& k : tr.positions) length = std::max(length, k.time);
      }
      for (const auto& e : clip.events) length = std::max(length, e.time);
    }
    // With no time span, both keys would fall on 0 and the rate would be lost.
    if (length <= 0.0f) Fail("rootMotion", "a velocity needs the clip's length");
    clip.root.push_back({0.0f, Vec3(0.0f), 0.0f});
    // Rates are per second and keys hold totals, hence the products: over 2 seconds, velocity [0,
    // 0, 1.5] and turn 30 end at [0, 0, 3] and 60.
    clip.root.push_back({length, velocity * length, turn * length});
  }

  std::string label_;
  // Borrowed from the document being parsed; null when it has no "poses".
  const json* poses_ = nullptr;
  std::map<std::string, Pose> resolved_;
  // Doubles as the cycle check and the depth count in NamedPose.
  std::vector<std::string> resolving_;
  std::map<std::string, size_t> trackIndex_;
};

// The suffix order matters: "anim/hero/idle.clip.json" gives "idle.clip.json", then "idle.clip",
// then "idle". A suffix is cut only when something remains before it, so a file called ".json"
// keeps its name.
std::string ClipName(const std::string& label) {
  std::string stem = std::filesystem::path(label).filename().string();
  for (const char* suffix : {".json", ".clip"})
    if (stem.size() > std::strlen(suffix) &&
        stem.compare(stem.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
      stem.resize(stem.size() - std::strlen(suffix));
  return stem;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::LoadFromText(std::string_view text, const std::string& label,
                                                           std::string& error) {
  // Filled in place by the parser. On failure the half-filled clip is dropped and the caller gets
  // null with the error set, so a partial clip is not returned.
  auto clip = std::make_shared<AnimationClip>();
  try {
    const json doc = ParseJsonText(text, label);
    ClipParser(label).Parse(doc, *clip);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  // A name given in the document wins over one taken from the label.
  if (clip->name.empty()) clip->name = ClipName(label);
  // Runs once everything is read. Its message has no label yet, unlike those thrown by the parser,
  // so the label is added here.
  if (std::string problem = clip->Finish(); !problem.empty()) {
    error = label + ": " + problem;
    return nullptr;
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFromFile(const std::filesystem::path& file, std::string& error) {
  return Assets::LoadText(file, error, &AnimationClip::LoadFromText);
}

}  // namespace kage

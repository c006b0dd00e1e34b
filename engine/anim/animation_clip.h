#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/value.h"
#include "engine/math/math.h"

namespace kage {

struct MethodInfo;
struct TypeInfo;

// Keyframed motion: local rotations and positions of named bones, a root-motion
// track, events that call methods on the animated object's behaviours, and
// tracks that drive registered fields (cutscenes). Loaded from JSON, where a
// clip is usually a handful of named poses placed at times.
class AnimationClip : public Asset {
 public:
  enum class Curve : uint8_t { Linear, Smooth };

  struct RotationKey {
    float time = 0.0f;
    Quat rotation{1, 0, 0, 0};
  };
  struct PositionKey {
    float time = 0.0f;
    Vec3 position{0.0f};
  };
  // A bone is found by object name anywhere below the animated object, by an
  // "A/B" path below it, or is the object itself when empty.
  struct BoneTrack {
    std::string bone;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;
  };
  // Displacement (in the character's frame at the clip's start) and yaw, both
  // accumulated from time 0.
  struct RootKey {
    float time = 0.0f;
    Vec3 position{0.0f};
    float yaw = 0.0f;
  };
  struct Event {
    float time = 0.0f;
    std::string method;
    bool hasArgument = false;
    Value argument;
    // The method each receiving type resolves this event to (null: it has none),
    // filled as events fire so a steady clip looks nothing up by name.
    struct Receiver {
      const TypeInfo* type;
      const MethodInfo* method;
    };
    mutable std::vector<Receiver> receivers;
  };
  // A registered field (or the object's active flag) keyed over time. Numbers
  // and vectors interpolate; bools and ints step.
  struct PropertyTrack {
    enum class Kind : uint8_t { Number, Step, Active };
    std::string path;       // object below the animated one, as for bones
    std::string component;  // registered type name; empty for "active"
    std::string field;
    Kind kind = Kind::Number;
    bool isBool = false;
    struct Key {
      float time = 0.0f;
      std::vector<float> value;
    };
    std::vector<Key> keys;
  };

  std::string name;
  float length = 0.0f;  // seconds
  bool loop = false;
  Curve curve = Curve::Linear;
  std::vector<BoneTrack> tracks;
  std::vector<RootKey> root;
  std::vector<Event> events;  // sorted by time
  std::vector<PropertyTrack> properties;

  bool hasRootMotion() const { return root.size() > 1; }
  // t in clip seconds, 0..length; looping clips wrap from the last key to the first.
  Quat SampleRotation(const BoneTrack& track, float t) const;
  Vec3 SamplePosition(const BoneTrack& track, float t) const;
  void SampleRoot(float t, Vec3& position, float& yaw) const;
  Value SampleProperty(const PropertyTrack& track, float t) const;

  // Sorts keys and events, fixes the length (the last key when unset) and checks
  // what the loaders cannot: an empty string when the clip is usable.
  std::string Finish();

  // The JSON clip format; errors read "file: field: problem".
  static std::shared_ptr<AnimationClip> LoadFromFile(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<AnimationClip> LoadFromText(std::string_view text, const std::string& label,
                                                     std::string& error);
};

}  // namespace kage

#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/math/math.h"

namespace kage {

class AnimationClip;

enum class AnimatorParameterType : int32_t { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorParameter {
  std::string name;
  int nameHash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  enum class Mode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
  int parameter = -1;
  Mode mode = Mode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int from = -1;  // state index; -1 for any state
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.0f;      // normalised time of the source state
  float duration = 0.25f;     // seconds of cross-fade
  float offset = 0.0f;        // normalised start time in the destination
  bool canInterrupt = false;  // may start while another transition of the layer runs
  bool toSelf = false;        // any-state transitions: may restart the current state
};

// A clip, or a blend of clips by one or two float parameters. Children of a
// tree share one normalised time.
struct AnimatorMotion {
  enum class Kind : uint8_t { Empty, Clip, Blend1D, Blend2D };
  struct Child {
    int clip = -1;  // into AnimatorController::clips
    float threshold = 0.0f;
    Vec2 position{0.0f};
    float timeScale = 1.0f;
  };
  Kind kind = Kind::Empty;
  int clip = -1;
  int parameterX = -1;
  int parameterY = -1;
  std::vector<Child> children;  // 1D trees sorted by threshold
};

struct AnimatorState {
  std::string name;  // short name: "Punch1"
  std::string path;  // inside its layer: "PunchCombo.Punch1"
  std::string tag;
  int nameHash = 0;      // of name
  int pathHash = 0;      // of path
  int fullPathHash = 0;  // of "Layer.path"
  int tagHash = 0;
  AnimatorMotion motion;
  float speed = 1.0f;
  int speedParameter = -1;  // a float parameter multiplying speed
  bool loop = false;
  std::vector<int> transitions;  // into AnimatorLayer::transitions, in order of priority
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1.0f;
  bool ikPass = false;
  int entry = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<int> anyState;  // any-state transitions, tried before the current state's
};

// A state machine asset: parameters and layers of states, transitions and
// clips. Several animators may share one.
class AnimatorController : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  std::vector<std::shared_ptr<AnimationClip>> clips;

  int FindParameter(std::string_view name) const;
  // A state by its path, "Layer.path" or a unique short name; -1 when missing or ambiguous.
  int FindState(int layer, std::string_view name) const;
  // Seconds of one pass of a motion at the given blend weights (one per child).
  float MotionLength(const AnimatorMotion& motion, const float* weights) const;

  // The JSON controller format; errors read "file: field: problem".
  static std::shared_ptr<AnimatorController> LoadFromFile(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<AnimatorController> LoadFromText(std::string_view text, const std::string& label,
                                                          std::string& error);
};

// Stable 32-bit name hash (FNV-1a), as stored in state infos.
int AnimatorStringToHash(std::string_view name);

}  // namespace kage

#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/human_bones.h"
#include "engine/anim/pose.h"
#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

class AnimationSystem;
class ClipEffects;

// Headless runs have no renderer, so every animator counts as visible and the
// modes below only matter once something can be off-screen.
enum class AnimatorCullingMode : int32_t { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };
enum class AnimatorUpdateMode : int32_t { Normal = 0, UnscaledTime = 1 };

// What a layer is playing. A value: it may be kept across frames and
// controller swaps.
struct AnimatorStateInfo {
  int nameHash = 0;
  int pathHash = 0;
  int fullPathHash = 0;
  int tagHash = 0;
  float normalizedTime = 0.0f;  // 1 is the end of the first pass; keeps counting past it
  float length = 0.0f;          // seconds of one pass at the state's own speed
  float speed = 1.0f;
  bool loop = false;

  // The short name ("Punch1"), the sub-machine path ("PunchCombo.Punch1") or "Layer.path".
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

// Runs an AnimatorController on the bones below its object. The animation
// system advances it once per frame (phase 5): the state machine, the pose,
// clip events, root motion (OnAnimatorMove) and the IK pass (OnAnimatorIK).
//
// Root motion: every update the layer-0 root tracks give deltaPosition() and
// deltaRotation(), and OnAnimatorMove is called on the object's behaviours.
// When applyRootMotion is set the animator then moves its own Transform by
// them, unless a behaviour called SetRootMotionHandled() during OnAnimatorMove
// (a controller that moves a rigid body itself does).
//
// IK: layers with ikPass get OnAnimatorIK(layer) on the object's behaviours
// after the pose is written; goals, look-at and body position set there (or
// earlier in the frame) are solved once after the last IK layer and then
// cleared, so they are set again every frame.
class Animator : public Behaviour {
 public:
  Animator();
  ~Animator() override;

  bool applyRootMotion = false;
  float speed = 1.0f;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // A different controller resets the state machine: entry states, its default
  // parameters and layer weights. The one already running is left alone.
  void SetController(std::shared_ptr<AnimatorController> controller);
  std::shared_ptr<AnimatorController> controller() const { return controller_; }

  // Parameters. A name the controller lacks (or of another kind) is logged once and ignored.
  void SetFloat(std::string_view name, float value);
  // Moves towards value like a critically damped spring with this smoothing time.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  // Stays set until a transition that tests it fires (which clears it) or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

  // Layers and states.
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  // Clamped to 0..1; layer 0 always counts fully.
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The destination while a transition runs, else an empty info.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Jumps to a state (path or short name) at once / over a cross-fade of `duration` seconds.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  void CrossFade(std::string_view state, float duration, int layer = 0, float normalizedTime = 0.0f);

  // Root motion of the last update, in world space.
  Vec3 deltaPosition() const { return deltaPosition_; }
  Quat deltaRotation() const { return deltaRotation_; }
  // deltaPosition per second of the last update.
  Vec3 velocity() const;
  void SetRootMotionHandled() { rootMotionHandled_ = true; }

  // IK, for OnAnimatorIK. Weights are 0..1; positions and rotations are world space.
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
  // The goal set this frame, else where the animated limb end is.
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
  Quat GetIKRotation(AvatarIKGoal goal) const;
  // clampWeight 0 lets the head turn freely, 0.5 up to 90 degrees, 1 not at all.
  void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                       float clampWeight = 0.5f);
  void SetLookAtPosition(const Vec3& position);
  // The hips' world position: the animated one, or the one set this frame.
  Vec3 bodyPosition() const;
  void SetBodyPosition(const Vec3& position);
  Quat bodyRotation() const;
  void SetBodyRotation(const Quat& rotation);
  // Null when the skeleton has no bone of that name.
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  // One update by dt seconds (times speed): what the animation system does each frame.
  void Step(float dt);
  // Forgets the bones found so far and the rest pose (after rebuilding a skeleton).
  void Rebind();

  // Layer 0's state path, for the automation driver.
  std::string currentStateName() const;

  void OnEnable() override;
  void OnDisable() override;

  // Registered names for scene data and the automation driver.
  void SetFloatField(const std::string& name, float value) { SetFloat(name, value); }
  float GetFloatField(const std::string& name) const { return GetFloat(name); }
  void SetBoolField(const std::string& name, bool value) { SetBool(name, value); }
  bool GetBoolField(const std::string& name) const { return GetBool(name); }
  void SetIntegerField(const std::string& name, int value) { SetInteger(name, value); }
  int GetIntegerField(const std::string& name) const { return GetInteger(name); }
  void SetTriggerField(const std::string& name) { SetTrigger(name); }
  void ResetTriggerField(const std::string& name) { ResetTrigger(name); }
  void PlayField(const std::string& state) { Play(state); }
  bool IsInTransitionField(int layer) const { return IsInTransition(layer); }
  void SetLayerWeightField(int layer, float weight) { SetLayerWeight(layer, weight); }
  float GetLayerWeightField(int layer) const { return GetLayerWeight(layer); }

 private:
  friend class AnimationSystem;
  struct ParameterValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
    float velocity = 0.0f;  // of the damped float
  };
  struct StatePlayback {
    int state = -1;
    float time = 0.0f;  // normalised
    float previous = 0.0f;
    float length = 1.0f;
    std::vector<float> weights;  // of the motion's clips, as of the last advance
  };
  struct LayerRuntime {
    StatePlayback current;
    StatePlayback next;  // state -1 when no transition runs
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    float weight = 1.0f;
  };
  struct IKGoal {
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    bool hasPosition = false;
    bool hasRotation = false;
  };

  const AnimatorParameter* Param(std::string_view name, AnimatorParameterType type, int& index) const;
  void ResetStateMachine();
  void Bind();
  AnimatorStateInfo Info(int layer, const StatePlayback& p) const;
  // The state machine (animator_update.cpp).
  void UpdateLayer(int layer, float dt);
  void Advance(int layer, StatePlayback& p, float dt, float weight);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(int layer, const AnimatorTransition& t, const StatePlayback& p) const;
  void StartTransition(int layer, const AnimatorTransition& t);
  void BeginState(StatePlayback& p, int layer, int state, float normalizedTime);
  void BlendWeights(const AnimatorMotion& m, std::vector<float>& out) const;
  void SamplePose();
  void AddRootMotion(const AnimationClip& clip, float from, float to, bool loop, float weight);
  // The IK pass (animator_ik.cpp).
  void RunIKPass();
  void SolveIK();
  Transform* Bone(HumanBodyBones b) const;

  std::shared_ptr<AnimatorController> controller_;
  std::vector<ParameterValue> values_;
  std::vector<LayerRuntime> layers_;
  mutable std::vector<std::string> warned_;
  BoneBinding binding_;
  bool bound_ = false;
  bool restart_ = false;
  std::vector<std::vector<int>> clipTracks_;  // per controller clip: bone index of each track
  int humanBones_[kHumanBoneCount];
  Pose pose_;
  PoseBlender blender_;
  std::unique_ptr<ClipEffects> events_;

  Vec3 rootLocalDelta_{0.0f};
  float rootYawDelta_ = 0.0f;
  float rootWeight_ = 0.0f;
  Vec3 deltaPosition_{0.0f};
  Quat deltaRotation_{1, 0, 0, 0};
  float lastDelta_ = 0.0f;
  bool rootMotionHandled_ = false;

  IKGoal goals_[kIKGoalCount];
  float lookWeight_ = 0.0f, lookBody_ = 0.0f, lookHead_ = 1.0f, lookEyes_ = 0.0f, lookClamp_ = 0.5f;
  Vec3 lookPosition_{0.0f};
  bool hasBodyPosition_ = false, hasBodyRotation_ = false;
  Vec3 bodyPosition_{0.0f};
  Quat bodyRotation_{1, 0, 0, 0};

  AnimationSystem* system_ = nullptr;
  int32_t systemIndex_ = -1;
};

}  // namespace kage

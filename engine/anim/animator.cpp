/*
 * Implements the part of the animator that scripts talk to: parameters, layers, state queries and
 * requested state changes, along with its registration with the animation system and its bone
 * lookup. values_ and layers_ run parallel to the controller's own lists and are rebuilt together
 * when the controller changes, so an index found in the controller addresses the runtime data as
 * well. Parameter setters only store values for the state machine to test later. Bone indices are
 * found separately by Bind, and clearing bound_ marks them as out of date.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/clip_effects.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace kage {

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int h = AnimatorStringToHash(name);
  // An empty info has zero hashes throughout; without the first test, a name that hashes to 0
  // would match it.
  return fullPathHash != 0 && (h == nameHash || h == pathHash || h == fullPathHash);
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
  return fullPathHash != 0 && AnimatorStringToHash(tag) == tagHash;
}

Animator::Animator() : events_(std::make_unique<ClipEffects>()) {
  SetHooks(kHookNone);
  // The array has no initialiser of its own, and Bone() takes a negative index as a missing bone,
  // so lookups before the first Bind() give null.
  std::fill(std::begin(humanBones_), std::end(humanBones_), -1);
}

Animator::~Animator() {
  // The system holds a plain pointer to this object, so its slot must be emptied before the memory
  // goes.
  if (system_) system_->Remove(*this);
}

void Animator::OnEnable() {
  // Prevents a second entry in the system's list. With no current system the animator stays
  // unregistered and looks again the next time it is enabled.
  if (!system_) {
    system_ = AnimationSystem::Current();
    if (system_) system_->Add(*this);
  }
}

void Animator::OnDisable() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
  // Switched on again, it starts over from the entry states (parameters stay).
  restart_ = true;
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  if (controller == controller_) return;
  controller_ = std::move(controller);
  // Names are logged once per controller, so the new one gets to report its own missing
  // parameters.
  warned_.clear();
  ResetStateMachine();
  // clipTracks_ is indexed by the controller's clips, so the old entries do not fit the new
  // controller.
  bound_ = false;
}

void Animator::ResetStateMachine() {
  values_.clear();
  layers_.clear();
  restart_ = false;
  // Without a controller both lists stay empty, so layerCount() is 0 and the getters below return
  // their defaults.
  if (!controller_) return;
  for (const auto& p : controller_->parameters) {
    ParameterValue v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    values_.push_back(v);
  }
  // The list was cleared first, so each entry is fresh with next.state at -1 and no old transition
  // survives the reset.
  layers_.resize(controller_->layers.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    layers_[l].weight = controller_->layers[l].defaultWeight;
    BeginState(layers_[l].current, static_cast<int>(l), controller_->layers[l].entry, 0.0f);
  }
}

void Animator::Rebind() {
  binding_.Reset(transform());
  bound_ = false;
}

void Animator::Bind() {
  if (binding_.root() != transform()) binding_.Reset(transform());
  for (int b = 0; b < kHumanBoneCount; ++b)
    humanBones_[b] = binding_.Bind(HumanBoneName(static_cast<HumanBodyBones>(b)));
  // Filled in the order of the controller's clips, so one clip index serves both lists.
  clipTracks_.clear();
  if (controller_)
    for (const auto& clip : controller_->clips) clipTracks_.push_back(binding_.BindClip(*clip));
  bound_ = true;
}

Transform* Animator::Bone(HumanBodyBones b) const {
  const int i = humanBones_[static_cast<int>(b)];
  return i >= 0 ? binding_.bone(i) : nullptr;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  const int b = static_cast<int>(bone);
  if (b < 0 || b >= kHumanBoneCount) return nullptr;
  // Before binding, or after Rebind(), the stored indices cannot be relied on, so the bone is
  // searched for by name instead.
  if (bound_) return Bone(bone);
  return BoneBinding::FindBelow(transform(), HumanBoneName(bone));
}

// ---- parameters ------------------------------------------------------------

const AnimatorParameter* Animator::Param(std::string_view name, AnimatorParameterType type, int& index) const {
  index = controller_ ? controller_->FindParameter(name) : -1;
  const AnimatorParameter* p = index >= 0 ? &controller_->parameters[static_cast<size_t>(index)] : nullptr;
  // A bool request also accepts a trigger, as both keep their value in b, but not the other way
  // round: GetBool can read a pending trigger, while SetTrigger on a bool is logged and ignored.
  const bool fits =
      p && (p->type == type || (type == AnimatorParameterType::Bool && p->type == AnimatorParameterType::Trigger));
  if (fits && static_cast<size_t>(index) < values_.size()) return p;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    // The order must follow AnimatorParameterType, whose value indexes this table.
    static const char* kKinds[] = {"float", "int", "bool", "trigger"};
    const std::string where = gameObject() ? gameObject()->Path() : std::string("Animator");
    if (!controller_)
      Log::Warning("{}: Animator has no controller; parameter \"{}\" ignored", where, name);
    else if (!p)
      Log::Warning("{}: Animator parameter \"{}\" does not exist", where, name);
    else
      Log::Warning("{}: Animator parameter \"{}\" is not a {}", where, name, kKinds[static_cast<int>(type)]);
  }
  index = -1;
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  int i;
  if (!Param(name, AnimatorParameterType::Float, i) || !std::isfinite(value)) return;
  values_[static_cast<size_t>(i)].f = value;
  // A direct write ends any damping in progress, so a later damped call starts from rest.
  values_[static_cast<size_t>(i)].velocity = 0.0f;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  int i;
  if (!Param(name, AnimatorParameterType::Float, i) || !std::isfinite(value)) return;
  ParameterValue& v = values_[static_cast<size_t>(i)];
  if (dampTime <= 0.0f) {
    v.f = value;
    v.velocity = 0.0f;
    return;
  }
  // Written this way round, the test also rejects NaN. On a zero step both the value and its
  // velocity stay as they are.
  if (!(deltaTime > 0.0f)) return;
  // The velocity is kept with the parameter, so repeated calls continue one smooth motion instead
  // of starting again each frame.
  v.f = math::SmoothDamp(v.f, value, v.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
  int i;
  return Param(name, AnimatorParameterType::Float, i) ? values_[static_cast<size_t>(i)].f : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
  int i;
  if (Param(name, AnimatorParameterType::Bool, i)) values_[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(std::string_view name) const {
  int i;
  return Param(name, AnimatorParameterType::Bool, i) && values_[static_cast<size_t>(i)].b;
}

void Animator::SetInteger(std::string_view name, int value) {
  int i;
  if (Param(name, AnimatorParameterType::Int, i)) values_[static_cast<size_t>(i)].i = value;
}

int Animator::GetInteger(std::string_view name) const {
  int i;
  return Param(name, AnimatorParameterType::Int, i) ? values_[static_cast<size_t>(i)].i : 0;
}

void Animator::SetTrigger(std::string_view name) {
  int i;
  // A flag, not a count: setting it twice before a transition uses it leaves one pending trigger.
  if (Param(name, AnimatorParameterType::Trigger, i)) values_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
  int i;
  if (Param(name, AnimatorParameterType::Trigger, i)) values_[static_cast<size_t>(i)].b = false;
}

bool Animator::HasParameter(std::string_view name) const {
  // Logs nothing for a missing name, unlike the getters, so it suits probing for optional
  // parameters.
  return controller_ && controller_->FindParameter(name) >= 0;
}

// ---- layers and states -----------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

std::string Animator::GetLayerName(int layer) const {
  // layers_ is only filled from a controller, so a layer in range also means that controller_ is
  // not null.
  return layer >= 0 && layer < layerCount() ? controller_->layers[static_cast<size_t>(layer)].name : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int l = 0; l < layerCount(); ++l)
    if (controller_->layers[static_cast<size_t>(l)].name == name) return l;
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // std::clamp would let a NaN through, hence the separate test.
  if (layer < 0 || layer >= layerCount() || !std::isfinite(weight)) return;
  layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

AnimatorStateInfo Animator::Info(int layer, const StatePlayback& p) const {
  AnimatorStateInfo info;
  // next.state is -1 outside a transition, which is how GetNextAnimatorStateInfo comes to return
  // an empty info.
  if (!controller_ || p.state < 0) return info;
  const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  info.nameHash = s.nameHash;
  info.pathHash = s.pathHash;
  info.fullPathHash = s.fullPathHash;
  info.tagHash = s.tagHash;
  info.normalizedTime = p.time;
  info.speed = s.speed;
  info.loop = s.loop;
  const float sp = std::fabs(s.speed);
  // Playing backwards takes as long as forwards: 2 s at speed -0.5 gives 4 s. A state at speed 0
  // reports its unscaled length, which avoids dividing by zero. The animator's own speed is not
  // included.
  info.length = sp > 1e-6f ? p.length / sp : p.length;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return Info(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].next.state >= 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  CrossFade(state, 0.0f, layer, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
  const int s = controller_ ? controller_->FindState(layer, state) : -1;
  if (s < 0) {
    Log::Warning("{}: Animator has no state \"{}\" in layer {}", gameObject() ? gameObject()->Path() : "", state,
                 layer);
    return;
  }
  AnimatorTransition t;
  t.to = s;
  // With 0.0f as the first argument, std::max turns a NaN into 0 as well as a negative value.
  t.duration = std::max(0.0f, duration);
  t.offset = std::max(0.0f, normalizedTime);
  StartTransition(layer, t);
}

std::string Animator::currentStateName() const {
  if (layers_.empty() || layers_[0].current.state < 0) return "";
  return controller_->layers[0].states[static_cast<size_t>(layers_[0].current.state)].path;
}

// Before the first update, or after one of zero length, there is no time to divide by, so the
// result is zero.
Vec3 Animator::velocity() const { return lastDelta_ > 0.0f ? deltaPosition_ / lastDelta_ : Vec3(0.0f); }

// The strings are the names scene data and the automation driver use, so renaming one breaks them.
// controller goes through its setter so that assigning it resets the state machine. The Field
// wrappers give each name a single signature without overloads or defaults; Play through here
// therefore starts the state on layer 0 from its beginning.
KAGE_REGISTER(Animator, Behaviour) {
  t.Property("controller", &Animator::controller, &Animator::SetController);
  t.Field("applyRootMotion", &Animator::applyRootMotion);
  t.Field("speed", &Animator::speed);
  t.Field("cullingMode", &Animator::cullingMode);
  t.Field("updateMode", &Animator::updateMode);
  t.ReadOnly("currentState", &Animator::currentStateName);
  t.Method("SetFloat", &Animator::SetFloatField);
  t.Method("GetFloat", &Animator::GetFloatField);
  t.Method("SetBool", &Animator::SetBoolField);
  t.Method("GetBool", &Animator::GetBoolField);
  t.Method("SetInteger", &Animator::SetIntegerField);
  t.Method("GetInteger", &Animator::GetIntegerField);
  t.Method("SetTrigger", &Animator::SetTriggerField);
  t.Method("ResetTrigger", &Animator::ResetTriggerField);
  t.Method("Play", &Animator::PlayField);
  t.Method("IsInTransition", &Animator::IsInTransitionField);
  t.Method("SetLayerWeight", &Animator::SetLayerWeightField);
  t.Method("GetLayerWeight", &Animator::GetLayerWeightField);
}

}  // namespace kage

#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/value.h"

namespace kage {

class AnimationClip;
struct MethodInfo;
struct TypeInfo;
class GameObject;
class Transform;

// What a playing clip does besides posing bones: events that call registered
// methods on the animated object's behaviours, and keyed fields. Events are
// gathered while clips advance and dispatched afterwards, so a handler may
// swap controllers or start other clips safely.
class ClipEffects {
 public:
  // Events whose time lies in [from, to) of normalised clip time (to past 1
  // for a loop that wrapped; a one-shot clip's events at its very end fire
  // when it reaches it). Each fires once per pass.
  void CollectEvents(const std::shared_ptr<AnimationClip>& clip, float from, float to, bool loop);
  bool HasPending() const { return !pending_.empty(); }
  // Calls each gathered event on the live behaviours of target that register
  // the method; one taking an argument gets the event's (0 when it has none).
  void Dispatch(GameObject& target);
  void Clear() { pending_.clear(); }

  // Sets the clip's keyed fields and active flags at time t (clip seconds).
  void ApplyProperties(const AnimationClip& clip, float t, Transform& root);

 private:
  struct Pending {
    std::shared_ptr<AnimationClip> clip;
    size_t event;
  };
  void WarnOnce(const std::string& key, const std::string& text);
  void WarnNoReceiver(const Pending& p, GameObject& target);
  std::vector<Pending> pending_;
  std::vector<Pending> dispatching_;
  std::vector<std::string> warned_;
  // Events already warned about, by clip identity, so a repeat builds no text.
  std::vector<std::pair<std::weak_ptr<const AnimationClip>, size_t>> warnedEvents_;
  // The argument lists handed to methods, kept so an event builds none:
  // noArgs_ stays empty, oneArg_ holds one value.
  std::vector<Value> noArgs_;
  std::vector<Value> oneArg_;
};

}  // namespace kage

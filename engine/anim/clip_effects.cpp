/*
 * Queues the events a clip passes as it advances, calls them later on one object's behaviours, and
 * writes keyed fields and active flags. CollectEvents stores clip and index pairs in pending_;
 * Dispatch swaps that queue out, looks up the method by name on each enabled behaviour and calls
 * it. ApplyProperties does not use the queue and writes straight to the objects a track's path
 * leads to. Both halves report missing receivers or targets through WarnOnce, so a clip that keeps
 * playing does not flood the log.
 */
#include "engine/anim/clip_effects.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/animation_clip.h"
#include "engine/anim/pose.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace kage {

void ClipEffects::CollectEvents(const std::shared_ptr<AnimationClip>& clip, float from, float to, bool loop) {
  // Negated so that a NaN bound, which compares false, returns here too.
  if (!clip || clip->events.empty() || !(to > from) || !std::isfinite(to)) return;
  const float len = clip->length;
  if (!loop) {
    // Once the end is reached, from clamps to 1 and neither test below can pass again. An update
    // from 0.8 to 1.3 queues an event at 1.0; the next one, starting at 1.3, queues nothing.
    from = std::clamp(from, 0.0f, 1.0f);
    const float end = std::clamp(to, 0.0f, 1.0f);
    for (size_t i = 0; i < clip->events.size(); ++i) {
      const float t = clip->events[i].time / len;
      // A one-shot clip stops at its end, so the last instant is part of its last update.
      if ((t >= from && t < end) || (end >= 1.0f && from < 1.0f && t >= 1.0f)) pending_.push_back({clip, i});
    }
    return;
  }
  // Each pass of a loop fires its events once, across as many wraps as this update spans.
  const float firstPass = std::floor(from);
  // Counted passes: a huge step must not spin, nor a time too large for +1 to change.
  for (int k = 0; k < 1000; ++k) {
    // From 0.9 to 2.1 this visits passes 0, 1 and 2: an event at 0.05 is queued for 1.05 and 2.05,
    // one at 0.95 for 0.95 and 1.95.
    const float pass = firstPass + static_cast<float>(k);
    if (!(pass < to)) break;
    for (size_t i = 0; i < clip->events.size(); ++i) {
      const float t = pass + clip->events[i].time / len;
      if (t >= from && t < to) pending_.push_back({clip, i});
    }
  }
}

namespace {

// The method an event calls on a type, resolved once per event and type.
const MethodInfo* Resolve(const AnimationClip::Event& e, const TypeInfo* type) {
  for (const auto& r : e.receivers)
    if (r.type == type) return r.method;
  const MethodInfo* m = type->FindMethod(e.method);
  // Dispatch passes at most one argument, so a longer method counts as not found.
  if (m && m->arity > 1) m = nullptr;
  // A null result is stored as well, so a type lacking the method is searched once per event.
  e.receivers.push_back({type, m});
  return m;
}

}  // namespace

void ClipEffects::Dispatch(GameObject& target) {
  if (pending_.empty()) return;
  // Events queued by a handler land in pending_, not in the list being walked.
  dispatching_.swap(pending_);
  if (oneArg_.empty()) oneArg_.resize(1);
  for (const Pending& p : dispatching_) {
    // The entry's shared pointer keeps this reference valid even if a handler drops the clip.
    const AnimationClip::Event& e = p.clip->events[p.event];
    bool received = false;
    // Index loop: a handler may add components.
    for (size_t c = 0; c < target.components().size(); ++c) {
      auto* b = target.components()[c]->AsBehaviour();
      if (!b || !b->isActiveAndEnabled()) continue;
      const TypeInfo* type = b->Type();
      const MethodInfo* m = type ? Resolve(e, type) : nullptr;
      if (!m) continue;
      // Set before the call, so a method that fails or throws is not also reported as missing.
      received = true;
      // Assigned, not rebuilt: a string argument reuses the slot's buffer.
      if (m->arity == 1) {
        if (e.hasArgument)
          oneArg_[0] = e.argument;
        else
          oneArg_[0] = Value::Int(0);
      }
      Value result;
      std::string err;
      try {
        if (!m->call(b, m->arity == 1 ? oneArg_ : noArgs_, result, err))
          Log::Warning("{}: animation event {} of clip {}: {}", target.Path(), e.method, p.clip->name, err);
      } catch (const std::exception& ex) {
        Log::Error("{}: animation event {} of clip {} threw: {}", target.Path(), e.method, p.clip->name, ex.what());
      }
    }
    if (!received) WarnNoReceiver(p, target);
  }
  dispatching_.clear();
  // The grown buffer goes back to gathering, so neither list grows again.
  if (pending_.empty()) pending_.swap(dispatching_);
}

void ClipEffects::WarnNoReceiver(const Pending& p, GameObject& target) {
  // Neither owner ordering before the other means the same control block. That test still works on
  // an expired weak pointer, and a new clip at a reused address does not match the old one.
  for (const auto& [clip, event] : warnedEvents_)
    if (event == p.event && !clip.owner_before(p.clip) && !p.clip.owner_before(clip)) return;
  warnedEvents_.emplace_back(p.clip, p.event);
  const AnimationClip::Event& e = p.clip->events[p.event];
  WarnOnce(p.clip->name + "/" + e.method,
           target.Path() + ": animation event " + e.method + " of clip " + p.clip->name + " has no receiver");
}

void ClipEffects::ApplyProperties(const AnimationClip& clip, float t, Transform& root) {
  for (const auto& tr : clip.properties) {
    Transform* target = tr.path.empty()                          ? &root
                        : tr.path.find('/') != std::string::npos ? root.Find(tr.path)
                                                                 : BoneBinding::FindBelow(&root, tr.path);
    if (!target) {
      WarnOnce(clip.name + "/" + tr.path, root.gameObject()->Path() + ": clip " + clip.name + " animates \"" + tr.path +
                                              "\", which is not below it");
      continue;
    }
    const Value v = clip.SampleProperty(tr, t);
    GameObject* go = target->gameObject();
    if (tr.kind == AnimationClip::PropertyTrack::Kind::Active) {
      // Written on a change only, so holding a flag does not call SetActive each update.
      if (go->activeSelf() != v.b) go->SetActive(v.b);
      continue;
    }
    Component* comp = nullptr;
    for (const auto& c : go->components())
      if (const TypeInfo* ct = c->Type(); ct && ct->IsA(tr.component) && !c->IsMarkedForDestroy()) {
        comp = c.get();
        break;
      }
    std::string err;
    if (!comp) {
      WarnOnce(clip.name + "/" + tr.path + "#" + tr.component,
               go->Path() + ": clip " + clip.name + " animates a " + tr.component + " the object lacks");
    } else if (!TypeRegistry::SetField(*comp, tr.field, v, err)) {
      WarnOnce(clip.name + "/" + tr.path + "#" + tr.field,
               go->Path() + ": clip " + clip.name + ": " + tr.component + "." + tr.field + ": " + err);
    }
  }
}

void ClipEffects::WarnOnce(const std::string& key, const std::string& text) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning("{}", text);
}

}  // namespace kage

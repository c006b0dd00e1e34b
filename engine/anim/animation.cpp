/*
 * Plays named clips on an object's bones and blends those that overlap during a fade. Sync mirrors
 * the clip fields into tracks_, one playback state per name, and Play and CrossFade set time,
 * weights and fade rates there. Advance then moves time and weights, has Apply write the blended
 * pose, retires finished tracks and dispatches the events gathered on the way. Bones are touched
 * only in that step, so starting or stopping a clip shows at the next Advance.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/clip_effects.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace kage {

Animation::Animation() : effects_(std::make_unique<ClipEffects>()) { SetHooks(kHookNone); }

// OnDisable nulls system_, so this removes only a component that is still registered.
Animation::~Animation() {
  if (system_) system_->Remove(*this);
}

void Animation::OnEnable() {
  if (!system_) {
    system_ = AnimationSystem::Current();
    if (system_) system_->Add(*this);
  }
  // Starts from time 0 on every enable, as OnDisable has stopped all tracks.
  if (playAutomatically && clip) Play(clip->name);
}

void Animation::OnDisable() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
  Stop();
}

void Animation::Sync() {
  if (binding_.root() != transform()) {
    binding_.Reset(transform());
    // Bone bindings belong to the old root, so each clip is bound again below.
    for (auto& t : tracks_) t.bound = false;
  }
  if (FieldsChanged()) {
    // Rebuilt from the fields; clips that stay keep their playback.
    std::vector<Track> old;
    old.swap(tracks_);
    // The first clip to claim a name keeps it. An old track with the same clip and name is moved
    // over whole, with its time, weight and speed.
    auto take = [&](const std::shared_ptr<AnimationClip>& c, const std::string& name) {
      if (!c || Find(name)) return;
      auto it = std::find_if(old.begin(), old.end(), [&](const Track& t) { return t.clip == c && t.name == name; });
      if (it != old.end()) {
        tracks_.push_back(std::move(*it));
      } else {
        Track t;
        t.name = name;
        t.clip = c;
        tracks_.push_back(std::move(t));
      }
    };
    // Taken before the list, so on a name clash the clip field wins.
    take(clip, clip ? clip->name : "");
    for (const auto& c : clips) take(c, c ? c->name : "");
    // Clips added in code under a name of their own stay.
    for (auto& t : old)
      if (t.clip && t.clip->name != t.name && !Find(t.name)) tracks_.push_back(std::move(t));
    // FieldsChanged relies on this layout: clip at 0, then clips[k] at k + 1, nulls included.
    synced_.clear();
    synced_.push_back(clip.get());
    for (const auto& c : clips) synced_.push_back(c.get());
  }
  for (auto& t : tracks_)
    if (!t.bound) {
      t.bones = binding_.BindClip(*t.clip);
      t.bound = true;
    }
}

// Compared in place: Sync runs on every step and query, so it must not build a list to compare.
bool Animation::FieldsChanged() const {
  // Two entries in clips need three here. An empty synced_ never matches, so the first Sync builds
  // the tracks.
  if (synced_.size() != clips.size() + 1 || synced_[0] != clip.get()) return true;
  for (size_t k = 0; k < clips.size(); ++k)
    if (synced_[k + 1] != clips[k].get()) return true;
  return false;
}

// The pointer goes stale when tracks_ grows or is rebuilt, so callers run Sync before Find, not
// after.
Animation::Track* Animation::Find(std::string_view name) {
  for (auto& t : tracks_)
    if (t.name == name) return &t;
  return nullptr;
}

const Animation::Track* Animation::Find(std::string_view name) const {
  for (const auto& t : tracks_)
    if (t.name == name) return &t;
  return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, std::string name) {
  if (!c) return;
  if (name.empty() || name == c->name) {
    // Under its own name a clip goes into the public list, replacing its namesake, and becomes a
    // track at the next Sync.
    std::erase_if(clips, [&](const auto& e) { return e && e->name == c->name; });
    clips.push_back(std::move(c));
    return;
  }
  Sync();
  if (Track* t = Find(name)) {
    // The track keeps its time, weight and speed; only the bones are bound anew.
    t->clip = std::move(c);
    t->bound = false;
    return;
  }
  Track t;
  t.name = std::move(name);
  t.clip = std::move(c);
  tracks_.push_back(std::move(t));
}

AnimationClip* Animation::GetClip(std::string_view name) const {
  const_cast<Animation*>(this)->Sync();
  const Track* t = Find(name);
  return t ? t->clip.get() : nullptr;
}

int Animation::GetClipCount() const {
  const_cast<Animation*>(this)->Sync();
  return static_cast<int>(tracks_.size());
}

bool Animation::Play() { return clip && Play(clip->name); }

bool Animation::Play(std::string_view name) {
  Sync();
  Track* target = Find(name);
  if (!target) {
    Log::Warning("{}: Animation has no clip \"{}\"", gameObject() ? gameObject()->Path() : "", name);
    return false;
  }
  // The other clips are cut without a fade. The target's speed is left as SetSpeed put it.
  for (auto& t : tracks_) {
    t.enabled = false;
    t.weight = t.target = t.fadeRate = 0.0f;
  }
  target->enabled = true;
  target->time = 0.0f;
  target->weight = target->target = 1.0f;
  return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
  // Written this way round to catch NaN too; past here fadeLength is a safe divisor.
  if (!(fadeLength > 0.0f)) {
    Play(name);
    return;
  }
  Sync();
  Track* target = Find(name);
  if (!target) {
    Log::Warning("{}: Animation has no clip \"{}\"", gameObject() ? gameObject()->Path() : "", name);
    return;
  }
  // A clip already running carries on from its present time and weight.
  if (!target->enabled) {
    target->enabled = true;
    target->time = 0.0f;
    target->weight = 0.0f;
  }
  for (auto& t : tracks_) {
    if (!t.enabled) continue;
    t.target = &t == target ? 1.0f : 0.0f;
    // Each track gets its own rate so that all arrive together: over 0.5 s, a weight going from 1
    // to 0 moves at 2 per second, one from 0.4 to 1 at 1.2.
    t.fadeRate = std::fabs(t.target - t.weight) / fadeLength;
  }
}

bool Animation::IsPlaying(std::string_view name) const {
  const_cast<Animation*>(this)->Sync();
  const Track* t = Find(name);
  // A clip fading out has target 0 and no longer counts as playing, though it still shows in the
  // pose.
  return t && t->enabled && t->target > 0.0f;
}

bool Animation::isPlaying() const {
  for (const auto& t : tracks_)
    if (t.enabled && t.target > 0.0f) return true;
  return false;
}

void Animation::Stop(std::string_view name) {
  if (Track* t = Find(name)) {
    t->enabled = false;
    t->time = t->weight = t->target = 0.0f;
  }
}

void Animation::Stop() {
  for (auto& t : tracks_) {
    t.enabled = false;
    t.time = t.weight = t.target = 0.0f;
  }
}

float Animation::GetTime(std::string_view name) const {
  const Track* t = Find(name);
  return t ? t->time : 0.0f;
}

void Animation::SetTime(std::string_view name, float seconds) {
  Sync();
  // Does not start the clip. Set it after Play, which puts the time back to 0.
  if (Track* t = Find(name); t && std::isfinite(seconds)) t->time = std::clamp(seconds, 0.0f, t->clip->length);
}

void Animation::SetSpeed(std::string_view name, float speed) {
  Sync();
  if (Track* t = Find(name); t && std::isfinite(speed)) t->speed = std::max(0.0f, speed);
}

float Animation::GetWeight(std::string_view name) const {
  const Track* t = Find(name);
  return t && t->enabled ? t->weight : 0.0f;
}

void Animation::Advance(float dt) {
  if (!gameObject()) return;
  Sync();
  bool any = false;
  for (auto& t : tracks_) {
    if (!t.enabled) continue;
    any = true;
    const float len = t.clip->length;
    const float before = t.time;
    // A looping clip's time is left to grow past its length, so a step from 0.9 to 1.1 on a 1 s
    // clip reaches CollectEvents as one forward range.
    t.time += std::max(0.0f, dt) * t.speed;
    if (!t.clip->loop) t.time = std::min(t.time, len);
    t.weight = math::MoveTowards(t.weight, t.target, t.fadeRate * std::max(0.0f, dt));
    // A clip fading out says nothing more.
    if (t.target > 0.0f) effects_->CollectEvents(t.clip, before / len, t.time / len, t.clip->loop);
  }
  if (!any) return;
  // Applied before the tracks are retired, so a clip that ends in this step still writes its last
  // pose.
  Apply();
  for (auto& t : tracks_) {
    if (!t.enabled) continue;
    const bool ended = !t.clip->loop && t.time >= t.clip->length;
    const bool fadedOut = t.target <= 0.0f && t.weight <= 0.0f;
    if (ended || fadedOut) {
      t.enabled = false;
      t.weight = t.target = 0.0f;
      // A clip that ran to its end keeps its end time; a faded one goes back to 0.
      if (fadedOut) t.time = 0.0f;
    }
  }
  // Comes after the last loop over tracks_, so whatever it sets off may change the tracks.
  effects_->Dispatch(*gameObject());
}

void Animation::Apply() {
  float total = 0.0f;
  const Track* lead = nullptr;
  for (const auto& t : tracks_)
    if (t.enabled && t.weight > 0.0f) {
      total += t.weight;
      if (!lead || t.weight > lead->weight) lead = &t;
    }
  if (!lead) return;
  // Weights are only scaled down: 1.0 and 0.6 become 0.625 and 0.375, while a lone 0.4 stays 0.4.
  const float scale = total > 1.0f ? 1.0f / total : 1.0f;
  pose_.SetRest(binding_);
  blender_.Begin(binding_);
  for (const auto& t : tracks_) {
    if (!t.enabled || t.weight <= 0.0f) continue;
    const float len = t.clip->length;
    const float at = t.clip->loop ? math::Repeat(t.time, len) : std::min(t.time, len);
    blender_.AddClip(*t.clip, t.bones, at, t.weight * scale);
  }
  blender_.ApplyTo(pose_, 1.0f);
  pose_.Write(binding_);
  // Properties are not blended: the heaviest clip alone sets them, the earlier track on a tie.
  if (!lead->clip->properties.empty()) {
    const float len = lead->clip->length;
    effects_->ApplyProperties(*lead->clip, lead->clip->loop ? math::Repeat(lead->time, len) : lead->time, *transform());
  }
}

KAGE_REGISTER(Animation, Behaviour) {
  t.Field("clip", &Animation::clip);
  t.Field("clips", &Animation::clips);
  t.Field("playAutomatically", &Animation::playAutomatically);
  // These names are tied to the Field variants, not to the overloads above.
  t.Method("Play", &Animation::PlayField);
  t.Method("CrossFade", &Animation::CrossFadeField);
  t.Method("IsPlaying", &Animation::IsPlayingField);
  t.Method("Stop", &Animation::StopField);
}

}  // namespace kage

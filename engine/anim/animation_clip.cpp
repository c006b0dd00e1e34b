/*
 * Reads values out of keyframed clips at a given time, and sorts and checks clip data beforehand.
 * The samplers for bones, root motion and numeric properties share one search that turns a time
 * into two key indices and a blend factor; stepped properties do their own search. Both need keys
 * in ascending time, and the property blend needs equally long value lists. Finish establishes
 * this, so it has to succeed before a clip is sampled.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace kage {
namespace {

// The two keys around t and the blend between them. Looping clips interpolate
// from the last key round to the first across the clip's end.
template <typename K>
void FindSegment(const std::vector<K>& keys, float t, float length, bool loop, AnimationClip::Curve curve, size_t& a,
                 size_t& b, float& u) {
  const size_t n = keys.size();
  a = b = 0;
  u = 0.0f;
  if (n <= 1) return;
  if (!std::isfinite(t)) t = 0.0f;
  const float first = keys.front().time, last = keys.back().time;
  // Time from the last key round to the first one of the next pass. With keys at 0.2 and 0.8 in a
  // 1 s loop it is 0.4, so t = 0.1 counts as 1.1 and gives u = (1.1 - 0.8) / 0.4 = 0.75.
  const float wrapSpan = first + length - last;
  if (t < first || t >= last) {
    // Without looping, or when the keys span the whole clip and leave no gap to blend over, the
    // nearest end key holds. This also keeps the division below away from zero.
    if (!loop || wrapSpan <= 1e-6f) {
      a = b = t < first ? 0 : n - 1;
      return;
    }
    a = n - 1;
    b = 0;
    u = ((t < first ? t + length : t) - last) / wrapSpan;
  } else {
    // t lies in [first, last) here, so the result is neither begin nor end and b - 1 is valid. The
    // search passes all keys at exactly t, so the last of several at one time counts from then on.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    b = static_cast<size_t>(it - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    u = span > 1e-6f ? (t - keys[a].time) / span : 1.0f;
  }
  u = std::clamp(u, 0.0f, 1.0f);
  if (curve == AnimationClip::Curve::Smooth) u = u * u * (3.0f - 2.0f * u);
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

template <typename K>
void SortByTime(std::vector<K>& keys) {
  // Stable, so keys with equal times keep the order they were given in, which decides the one that
  // takes effect.
  std::stable_sort(keys.begin(), keys.end(), [](const K& x, const K& y) { return x.time < y.time; });
}

}  // namespace

Quat AnimationClip::SampleRotation(const BoneTrack& track, float t) const {
  // Identity means "no keys" here, not the bone's rest rotation.
  if (track.rotations.empty()) return Quat(1, 0, 0, 0);
  size_t a, b;
  float u;
  FindSegment(track.rotations, t, length, loop, curve, a, b, u);
  return a == b ? track.rotations[a].rotation : math::Lerp(track.rotations[a].rotation, track.rotations[b].rotation, u);
}

Vec3 AnimationClip::SamplePosition(const BoneTrack& track, float t) const {
  if (track.positions.empty()) return Vec3(0.0f);
  size_t a, b;
  float u;
  FindSegment(track.positions, t, length, loop, curve, a, b, u);
  return a == b ? track.positions[a].position
                : track.positions[a].position + (track.positions[b].position - track.positions[a].position) * u;
}

void AnimationClip::SampleRoot(float t, Vec3& position, float& yaw) const {
  position = Vec3(0.0f);
  yaw = 0.0f;
  if (root.empty()) return;
  // Accumulated values never wrap: a loop's displacement per cycle is the last key minus the first.
  size_t a, b;
  float u;
  // A wrapped search would blend the total back towards the start: with keys at 0 and 0.8 in a 1 s
  // loop, t = 0.9 would lose half the distance.
  FindSegment(root, t, length, false, Curve::Linear, a, b, u);
  position = root[a].position + (root[b].position - root[a].position) * u;
  yaw = root[a].yaw + (root[b].yaw - root[a].yaw) * u;
}

Value AnimationClip::SampleProperty(const PropertyTrack& track, float t) const {
  if (track.keys.empty()) return Value::Null();
  size_t a, b;
  float u = 0.0f;
  if (track.kind == PropertyTrack::Kind::Number) {
    FindSegment(track.keys, t, length, loop, curve, a, b, u);
  } else {
    auto it = std::upper_bound(track.keys.begin(), track.keys.end(), t,
                               [](float v, const PropertyTrack::Key& k) { return v < k.time; });
    // Before the first key a stepped value takes that key's, even in a looping clip. u stays 0, so
    // the blends below return key a unchanged.
    a = b = it == track.keys.begin() ? 0 : static_cast<size_t>(it - track.keys.begin()) - 1;
  }
  const auto& va = track.keys[a].value;
  const auto& vb = track.keys[b].value;
  if (va.size() == 1) {
    const float f = va[0] + (vb[0] - va[0]) * u;
    if (track.kind == PropertyTrack::Kind::Number) return Value::Float(f);
    if (track.isBool || track.kind == PropertyTrack::Kind::Active) return Value::Bool(f != 0.0f);
    return Value::Int(static_cast<int64_t>(std::lround(f)));
  }
  std::vector<float> v(va);
  for (size_t k = 0; k < v.size(); ++k) v[k] += (vb[k] - v[k]) * u;
  return Value::Vector(std::move(v));
}

std::string AnimationClip::Finish() {
  if (!Finite(length) || length < 0.0f) return "length: must be a number of seconds, 0 or more";
  float last = 0.0f;
  auto checkTime = [&](float t, const std::string& where) -> std::string {
    if (!Finite(t) || t < 0.0f) return where + ": time must be 0 or more";
    // Collected over bones, root motion, events and properties alike, so an unset length reaches
    // the latest of them.
    last = std::max(last, t);
    return "";
  };
  for (auto& tr : tracks) {
    SortByTime(tr.rotations);
    SortByTime(tr.positions);
    for (const auto& k : tr.rotations) {
      if (auto e = checkTime(k.time, "tracks." + tr.bone); !e.empty()) return e;
      if (!std::isfinite(k.rotation.w) || !std::isfinite(k.rotation.x) || !std::isfinite(k.rotation.y) ||
          !std::isfinite(k.rotation.z))
        return "tracks." + tr.bone + ": rotation is not a number";
    }
    for (const auto& k : tr.positions) {
      if (auto e = checkTime(k.time, "tracks." + tr.bone); !e.empty()) return e;
      if (!Finite(k.position)) return "tracks." + tr.bone + ": position is not a number";
    }
  }
  SortByTime(root);
  for (const auto& k : root) {
    if (auto e = checkTime(k.time, "rootMotion"); !e.empty()) return e;
    if (!Finite(k.position) || !Finite(k.yaw)) return "rootMotion: value is not a number";
  }
  SortByTime(events);
  for (const auto& e : events) {
    if (auto err = checkTime(e.time, "events." + e.method); !err.empty()) return err;
    if (e.method.empty()) return "events: an event needs a method name";
  }
  for (auto& p : properties) {
    SortByTime(p.keys);
    for (const auto& k : p.keys) {
      if (auto e = checkTime(k.time, "properties." + p.field); !e.empty()) return e;
      if (k.value.empty() || k.value.size() != p.keys.front().value.size())
        return "properties." + p.field + ": every key needs the same number of values";
      for (float f : k.value)
        if (!Finite(f)) return "properties." + p.field + ": value is not a number";
    }
  }
  if (length <= 0.0f) length = last;
  // A single pose still needs a length for normalised time.
  if (length <= 0.0f) length = 1.0f;
  // The small tolerance lets through a key that rounding put just past the end.
  if (last > length + 1e-4f) return "a key or event lies after the clip's end (" + std::to_string(length) + " s)";
  return "";
}

}  // namespace kage

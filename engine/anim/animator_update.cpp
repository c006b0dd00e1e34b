// The animator's state machine: time, transitions, the pose and root motion.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip_effects.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace kage {
namespace {

// Calls f on each enabled behaviour of the object except the animator itself. A standard exception
// from one handler is logged and the rest still run.
template <typename F>
void ForEachBehaviour(GameObject& go, const Behaviour* self, const char* hook, F&& f) {
  // Index loop: a handler may add components.
  for (size_t c = 0; c < go.components().size(); ++c) {
    auto* b = go.components()[c]->AsBehaviour();
    if (!b || b == self || !b->isActiveAndEnabled()) continue;
    try {
      f(*b);
    } catch (const std::exception& e) {
      Log::Error("{} on {} threw: {}", hook, go.Path(), e.what());
    }
  }
}

// Maps normalised time to seconds in the clip. For a 2 s clip, 2.25 gives 0.5 s when looping and 2
// s when not, where the last frame is held.
float ClipSeconds(const AnimationClip& clip, float normalized, bool loop) {
  const float t = loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0f, 1.0f);
  return t * clip.length;
}

}  // namespace

// Runs one update in a fixed order: advance the layers, write the pose, dispatch events, apply
// root motion, then IK. The deltas are cleared before the early return, so an animator without a
// controller reports no movement.
void Animator::Step(float dt) {
  deltaPosition_ = Vec3(0.0f);
  deltaRotation_ = Quat(1, 0, 0, 0);
  lastDelta_ = 0.0f;
  if (!controller_ || !gameObject()) return;
  if (restart_) {
    restart_ = false;
    for (size_t l = 0; l < layers_.size(); ++l) {
      // A restart also drops a cross-fade that was under way.
      layers_[l].next.state = -1;
      BeginState(layers_[l].current, static_cast<int>(l), controller_->layers[l].entry, 0.0f);
    }
  }
  if (!bound_) Bind();
  const std::shared_ptr<AnimatorController> keep = controller_;  // a handler may swap it

  // A negative speed counts as 0 and a non-finite dt as no time at all, so the animator as a whole
  // never runs backwards.
  dt = std::isfinite(dt) ? std::max(0.0f, dt * std::max(0.0f, speed)) : 0.0f;
  lastDelta_ = dt;
  // AddRootMotion adds to these two while the layers advance, so they must be zero before the
  // loop.
  rootLocalDelta_ = Vec3(0.0f);
  rootYawDelta_ = 0.0f;
  for (int l = 0; l < layerCount(); ++l) UpdateLayer(l, dt);
  SamplePose();

  Transform* t = transform();
  // Root motion is gathered in the character's own frame and turned into world space here, before
  // any handler can rotate the transform.
  deltaPosition_ = t->TransformVector(rootLocalDelta_);
  deltaRotation_ = math::AngleAxis(rootYawDelta_, math::kUp);

  GameObject& go = *gameObject();
  // Handlers run only now, when no layer is half updated. They may disable the animator or swap
  // its controller, hence the check after each round.
  events_->Dispatch(go);
  if (!isActiveAndEnabled() || controller_ != keep) return;
  // Cleared just before the handlers so that only a claim made during this OnAnimatorMove round
  // suppresses the default move below.
  rootMotionHandled_ = false;
  ForEachBehaviour(go, this, "OnAnimatorMove", [](Behaviour& b) { b.OnAnimatorMove(); });
  if (applyRootMotion && !rootMotionHandled_ && (glm::length(deltaPosition_) > 0.0f || rootYawDelta_ != 0.0f))
    t->SetPositionAndRotation(t->position() + deltaPosition_, t->rotation() * deltaRotation_);
  if (!isActiveAndEnabled() || controller_ != keep) return;
  RunIKPass();
}

// Lets handlers set goals for each layer with an IK pass, then solves once for all of them. Goals
// of several layers share goals_, so a later layer overwrites an earlier one.
void Animator::RunIKPass() {
  bool any = false;
  for (const auto& l : controller_->layers) any = any || l.ikPass;
  if (any) {
    const auto keep = controller_;
    for (int l = 0; l < layerCount(); ++l) {
      if (!controller_->layers[static_cast<size_t>(l)].ikPass) continue;
      ForEachBehaviour(*gameObject(), this, "OnAnimatorIK", [l](Behaviour& b) { b.OnAnimatorIK(l); });
      if (!isActiveAndEnabled() || controller_ != keep) return;
    }
    SolveIK();
  }
  // Requests last for one pass and are dropped even if no layer uses IK; handlers must set them
  // again on every update.
  for (auto& g : goals_) g = IKGoal{};
  lookWeight_ = 0.0f;
  hasBodyPosition_ = hasBodyRotation_ = false;
}

// Weights and length are filled in at once because SamplePose may show the state before its first
// Advance. Equal time and previous mean that no stretch of the clip counts as played yet.
void Animator::BeginState(StatePlayback& p, int layer, int state, float normalizedTime) {
  const auto& states = controller_->layers[static_cast<size_t>(layer)].states;
  // A controller built in code may leave a layer empty.
  p.state = state >= 0 && state < static_cast<int>(states.size()) ? state : -1;
  p.time = p.previous = normalizedTime;
  p.length = 1.0f;
  if (p.state < 0) return;
  const AnimatorState& s = states[static_cast<size_t>(state)];
  BlendWeights(s.motion, p.weights);
  p.length = controller_->MotionLength(s.motion, p.weights.data());
}

// Advances the playing states, finishes a fade that has run out, then starts at most one
// transition. Any-state transitions go first, and the first in list order that passes its tests
// wins.
void Animator::UpdateLayer(int layer, float dt) {
  LayerRuntime& L = layers_[static_cast<size_t>(layer)];
  if (L.current.state < 0) return;
  const AnimatorLayer& def = controller_->layers[static_cast<size_t>(layer)];
  // The base layer is shown in full whatever its stored weight.
  const float layerWeight = layer == 0 ? 1.0f : L.weight;
  const bool fading = L.next.state >= 0;
  const float fade = fading && L.fadeDuration > 0.0f ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 0.0f;
  Advance(layer, L.current, dt, layerWeight * (1.0f - fade));
  if (fading) {
    Advance(layer, L.next, dt, layerWeight * fade);
    L.fadeElapsed += dt;
    if (L.fadeElapsed >= L.fadeDuration) {
      // The incoming state becomes current and keeps its time and weights.
      std::swap(L.current, L.next);
      L.next.state = -1;
    }
  }

  // Read again after the swap, so a new transition can start in the same update in which a fade
  // ends.
  const bool inTransition = L.next.state >= 0;
  for (int index : def.anyState) {
    const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
    if (inTransition && !t.canInterrupt) continue;
    // Without this, a condition that stays true would restart its destination on every update.
    if (!t.toSelf && (t.to == L.current.state || t.to == L.next.state)) continue;
    if (t.hasExitTime && !ExitTimeReached(layer, t, L.current)) continue;
    if (!ConditionsHold(t)) continue;
    StartTransition(layer, t);
    return;
  }
  // During a fade, the current state's own transitions wait; only an any-state transition with
  // canInterrupt can cut in.
  if (inTransition) return;
  for (int index : def.states[static_cast<size_t>(L.current.state)].transitions) {
    const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
    if (t.hasExitTime && !ExitTimeReached(layer, t, L.current)) continue;
    if (!ConditionsHold(t)) continue;
    StartTransition(layer, t);
    return;
  }
}

// Moves one state's time forward, then emits events and root motion for the stretch from previous
// to time.
void Animator::Advance(int layer, StatePlayback& p, float dt, float weight) {
  const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  // Recomputed on each update, since a changed blend parameter alters both the weights and the
  // length that time is measured against.
  BlendWeights(s.motion, p.weights);
  p.length = controller_->MotionLength(s.motion, p.weights.data());
  float sp = s.speed;
  if (s.speedParameter >= 0) sp *= values_[static_cast<size_t>(s.speedParameter)].f;
  p.previous = p.time;
  // Time counts passes: 0.1 s in a 2 s motion adds 0.05. It isn't wrapped, so 2.25 means a quarter
  // into the third pass, which the exit-time and root-motion code rely on.
  const float next = p.time + dt * sp / std::max(p.length, 1e-4f);
  // A negative state speed can rewind, but stops at 0.
  p.time = std::isfinite(next) ? std::max(0.0f, next) : p.time;
  // An invisible state still keeps time; it just stays silent and moves nothing.
  if (weight <= 0.0f || p.time == p.previous) return;

  // Events come from the clip that leads the blend, so a walk/run tree steps once.
  int lead = -1;
  float leadWeight = 0.0f;
  for (size_t i = 0; i < p.weights.size(); ++i) {
    const int clip = s.motion.kind == AnimatorMotion::Kind::Clip ? s.motion.clip : s.motion.children[i].clip;
    const float w = p.weights[i];
    if (w > leadWeight) lead = clip, leadWeight = w;
    // Only the base layer moves the character, in proportion to both the fade and the child's
    // weight.
    if (layer == 0 && w > 0.0f)
      AddRootMotion(*controller_->clips[static_cast<size_t>(clip)], p.previous, p.time, s.loop, weight * w);
  }
  if (lead >= 0) events_->CollectEvents(controller_->clips[static_cast<size_t>(lead)], p.previous, p.time, s.loop);
}

// All conditions must hold, so an empty list passes and leaves the decision to the exit time, if
// there is one.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  using Mode = AnimatorCondition::Mode;
  for (const auto& c : t.conditions) {
    const ParameterValue& v = values_[static_cast<size_t>(c.parameter)];
    const bool isInt = controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
    const float x = isInt ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case Mode::If:
        ok = v.b;
        break;
      case Mode::IfNot:
        ok = !v.b;
        break;
      case Mode::Greater:
        ok = x > c.threshold;
        break;
      case Mode::Less:
        ok = x < c.threshold;
        break;
      case Mode::Equals:
        // The threshold is cut to an integer, so 2.7 compares as 2.
        ok = v.i == static_cast<int>(c.threshold);
        break;
      case Mode::NotEqual:
        ok = v.i != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(int layer, const AnimatorTransition& t, const StatePlayback& p) const {
  const float e = t.exitTime;
  const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
  // These cases compare with total time: an exit time of 2.5 on a looping state waits for two and
  // a half passes.
  if (e >= 1.0f || !s.loop) return p.time >= e;
  // A looping state opens the gate from e to the end of every pass, and on any pass it skipped over.
  if (p.time - std::floor(p.time) >= e) return true;
  // k is the last pass whose exit point has been reached. With e = 0.9, previous 0.85 and time
  // 1.05, the fraction 0.05 fails above, but k = 0 and 0.9 > 0.85, so the skipped exit point still
  // counts.
  const float k = std::floor(p.time - e);
  return k >= 0.0f && k + e > p.previous;
}

void Animator::StartTransition(int layer, const AnimatorTransition& t) {
  if (layer < 0 || layer >= layerCount()) return;
  LayerRuntime& L = layers_[static_cast<size_t>(layer)];
  // Triggers are used up when the transition starts, not when they are tested. Layers update in
  // order, so a lower layer can consume a trigger before a higher one sees it.
  for (const auto& c : t.conditions)
    if (controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
      values_[static_cast<size_t>(c.parameter)].b = false;
  if (L.next.state >= 0) {
    // Interrupted: go on from whichever of the two showed more.
    const float fade = L.fadeDuration > 0.0f ? L.fadeElapsed / L.fadeDuration : 1.0f;
    // With 0.2 s of a 0.25 s fade done, the share is 0.8, so the incoming state becomes the new
    // starting point and the old one is dropped.
    if (fade >= 0.5f) std::swap(L.current, L.next);
    L.next.state = -1;
  }
  // No fade: the destination replaces the current state at once.
  if (t.duration <= 0.0f) {
    BeginState(L.current, layer, t.to, t.offset);
    return;
  }
  BeginState(L.next, layer, t.to, t.offset);
  L.fadeElapsed = 0.0f;
  L.fadeDuration = t.duration;
}

// Fills one weight per child, or a single 1 for a plain clip. An empty motion gets none, so the
// loops over weights skip it.
void Animator::BlendWeights(const AnimatorMotion& m, std::vector<float>& out) const {
  out.clear();
  switch (m.kind) {
    case AnimatorMotion::Kind::Empty:
      return;
    case AnimatorMotion::Kind::Clip:
      out.push_back(1.0f);
      return;
    default:
      break;
  }
  const size_t n = m.children.size();
  out.assign(n, 0.0f);
  if (n == 1) {
    out[0] = 1.0f;
    return;
  }
  if (m.kind == AnimatorMotion::Kind::Blend1D) {
    const float x = values_[static_cast<size_t>(m.parameterX)].f;
    // Outside the range of thresholds the nearest end child plays alone.
    if (x <= m.children.front().threshold) {
      out.front() = 1.0f;
      return;
    }
    if (x >= m.children.back().threshold) {
      out.back() = 1.0f;
      return;
    }
    // Needs thresholds in ascending order. With 0, 2 and 6 and x = 3, the second interval matches
    // and u = 0.25, giving weights 0, 0.75 and 0.25.
    for (size_t i = 0; i + 1 < n; ++i) {
      const float a = m.children[i].threshold, b = m.children[i + 1].threshold;
      if (x >= a && x < b) {
        const float u = b > a ? (x - a) / (b - a) : 1.0f;
        out[i] = 1.0f - u;
        out[i + 1] = u;
        return;
      }
    }
    return;
  }
  // Freeform 2D: gradient-band weights, each child fading out towards its neighbours.
  const Vec2 p(values_[static_cast<size_t>(m.parameterX)].f, values_[static_cast<size_t>(m.parameterY)].f);
  float total = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 pi = m.children[i].position;
    float w = 1.0f;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const Vec2 d = m.children[j].position - pi;
      const float len2 = glm::dot(d, d);
      // Children at the same position would divide by zero, so they don't limit each other.
      if (len2 < 1e-8f) continue;
      // Falls from 1 at this child to 0 at child j along the line between them; the strictest
      // neighbour decides. For children at (0,0), (1,0) and (0,1) with p = (0.25,0), the weights
      // are 0.75, 0.25 and 0.
      w = std::min(w, 1.0f - glm::dot(p - pi, d) / len2);
    }
    out[i] = std::max(0.0f, w);
    total += out[i];
  }
  if (total > 1e-6f) {
    for (float& w : out) w /= total;
    return;
  }
  // If no child has weight left, the nearest plays alone, and the earlier one wins a tie.
  size_t nearest = 0;
  for (size_t i = 1; i < n; ++i)
    if (glm::length(p - m.children[i].position) < glm::length(p - m.children[nearest].position)) nearest = i;
  out[nearest] = 1.0f;
}

// Builds the pose layer by layer over the rest pose. Within a layer, the clips of both fading
// states are blended first, and the result is then laid on with the layer's weight.
void Animator::SamplePose() {
  pose_.SetRest(binding_);
  for (int l = 0; l < layerCount(); ++l) {
    const LayerRuntime& L = layers_[static_cast<size_t>(l)];
    const float layerWeight = l == 0 ? 1.0f : L.weight;
    if (layerWeight <= 0.0f || L.current.state < 0) continue;
    // Worked out afresh, because UpdateLayer may have advanced, ended or started a fade since its
    // own calculation.
    const float fade =
        L.next.state >= 0 && L.fadeDuration > 0.0f ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f) : 0.0f;
    blender_.Begin(binding_);
    const AnimatorLayer& def = controller_->layers[static_cast<size_t>(l)];
    const StatePlayback* lead = &L.current;
    auto add = [&](const StatePlayback& p, float w) {
      if (p.state < 0 || w <= 0.0f) return;
      const AnimatorState& s = def.states[static_cast<size_t>(p.state)];
      for (size_t i = 0; i < p.weights.size(); ++i) {
        if (p.weights[i] <= 0.0f) continue;
        const int c = s.motion.kind == AnimatorMotion::Kind::Clip ? s.motion.clip : s.motion.children[i].clip;
        const AnimationClip& clip = *controller_->clips[static_cast<size_t>(c)];
        // Each clip turns the shared normalised time into seconds of its own length, which keeps a
        // walk and a run of different lengths in step.
        blender_.AddClip(clip, clipTracks_[static_cast<size_t>(c)], ClipSeconds(clip, p.time, s.loop),
                         w * p.weights[i]);
      }
    };
    add(L.current, 1.0f - fade);
    if (L.next.state >= 0) {
      add(L.next, fade);
      if (fade >= 0.5f) lead = &L.next;
    }
    blender_.ApplyTo(pose_, layerWeight);

    // Keyed fields follow the state that shows most.
    const AnimatorState& s = def.states[static_cast<size_t>(lead->state)];
    // Properties are not blended: only the heaviest clip of the leading state applies its own.
    int best = -1;
    float bestWeight = 0.0f;
    for (size_t i = 0; i < lead->weights.size(); ++i)
      if (lead->weights[i] > bestWeight) {
        bestWeight = lead->weights[i];
        best = s.motion.kind == AnimatorMotion::Kind::Clip ? s.motion.clip : s.motion.children[i].clip;
      }
    if (best >= 0) {
      const AnimationClip& clip = *controller_->clips[static_cast<size_t>(best)];
      if (!clip.properties.empty()) events_->ApplyProperties(clip, ClipSeconds(clip, lead->time, s.loop), *transform());
    }
  }
  // Written once, after all layers; handlers and the IK pass then read the finished bones.
  pose_.Write(binding_);
}

// Adds the root movement of one clip between two normalised times. Rewinding or standing still
// adds nothing.
void Animator::AddRootMotion(const AnimationClip& clip, float from, float to, bool loop, float weight) {
  if (!clip.hasRootMotion() || weight <= 0.0f || !(to > from)) return;
  const float len = clip.length;
  Vec3 p0, p1;
  float y0, y1;
  // Walk the update pass by pass; each piece is turned into the frame the character faces at its start.
  Vec3 moved(0.0f);
  float turned = 0.0f;
  auto piece = [&](float a, float b) {
    clip.SampleRoot(a * len, p0, y0);
    clip.SampleRoot(b * len, p1, y1);
    // The step is measured in clip space, where the character faces y0 at its start. Turning it by
    // turned - y0 lines it up with the heading built up so far in this update.
    moved += math::AngleAxis(turned - y0, math::kUp) * (p1 - p0);
    turned += y1 - y0;
  };
  if (!loop) {
    // Clamping ends the movement together with the clip.
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    if (to > from) piece(from, to);
  } else {
    float a = from;
    // From 0.9 to 1.2 this walks 0.9 to 1.0, then 0 to 0.2. Subtracting the end samples directly
    // would throw the character back at each wrap. The guard caps one update at 1000 passes.
    for (int guard = 0; a < to && guard < 1000; ++guard) {
      const float passStart = std::floor(a);
      const float b = std::min(to, passStart + 1.0f);
      piece(a - passStart, b - passStart);
      a = b;
    }
  }
  // Sums over blend children and both fading states; Step turns the totals into the world-space
  // deltas.
  rootLocalDelta_ += moved * weight;
  rootYawDelta_ += turned * weight;
}

}  // namespace kage

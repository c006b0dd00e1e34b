/*
 * Turns posed bones in world space. The limb solver sets two joint angles by the law of cosines
 * and then swings the whole limb at its target; the look solver spreads one turn over up to four
 * bones. Both read positions again after turning a bone, so they rely on the bones forming a
 * parent-to-child chain.
 */
#include "engine/anim/ik_solver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace kage {
namespace {

float AngleBetween(const Vec3& a, const Vec3& b) {
  return std::acos(std::clamp(glm::dot(math::Normalize(a), math::Normalize(b)), -1.0f, 1.0f));
}

Vec3 AnyPerpendicular(const Vec3& v) {
  Vec3 p = glm::cross(v, std::fabs(v.y) < 0.9f ? math::kUp : math::kRight);
  return math::Normalize(p);
}

}  // namespace

void IKSolver::TwoBone(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& pole) {
  const Vec3 a = upper.position(), b = lower.position(), c = end.position();
  const float lab = glm::length(b - a), lcb = glm::length(c - b);
  if (lab < 1e-5f || lcb < 1e-5f) return;
  // Just short of straight, so the knee keeps a plane to bend in.
  const float lat = std::clamp(glm::length(target - a), 1e-4f, (lab + lcb) * 0.9999f);

  const Vec3 ac = c - a, ab = b - a;
  Vec3 axis = glm::cross(ac, ab);
  // A nearly straight limb has no plane of its own, since the cross product shrinks to nothing.
  // The pole then picks the plane, and any perpendicular serves when the pole lies along the limb.
  if (glm::length(axis) < 1e-6f * lab * lab) axis = glm::cross(ac, pole);
  if (glm::length(axis) < 1e-8f) axis = AnyPerpendicular(ac);
  axis = math::Normalize(axis);

  const float acab0 = AngleBetween(ac, ab);
  const float babc0 = AngleBetween(a - b, c - b);
  // With both bones 1 long and the target 1 away, both cosines are 0.5, so the two joints go to 60
  // degrees.
  const float acab1 = std::acos(std::clamp((lcb * lcb - lab * lab - lat * lat) / (-2.0f * lab * lat), -1.0f, 1.0f));
  const float babc1 = std::acos(std::clamp((lat * lat - lab * lab - lcb * lcb) / (-2.0f * lab * lcb), -1.0f, 1.0f));

  // Open or close the knee to the reach, then swing the whole limb onto the target.
  lower.SetRotation(glm::normalize(glm::angleAxis(babc1 - babc0, axis) * lower.rotation()));
  upper.SetRotation(glm::normalize(glm::angleAxis(acab1 - acab0, axis) * upper.rotation()));
  // The end is read afresh because both turns have moved it; its distance is now set and only the
  // direction is left.
  const Vec3 reach = end.position() - a, want = target - a;
  if (glm::length(reach) > 1e-6f && glm::length(want) > 1e-6f)
    upper.SetRotation(glm::normalize(math::FromToRotation(reach, want) * upper.rotation()));
}

void IKSolver::LookAtTarget(Transform* spine, Transform* chest, Transform* neck, Transform* head, const Vec3& target,
                            const LookAt& w) {
  const float weight = std::clamp(w.weight, 0.0f, 1.0f);
  if (weight <= 0.0f) return;
  Transform* eye = head ? head : neck ? neck : chest ? chest : spine;
  if (!eye) return;
  const float body = std::clamp(w.bodyWeight, 0.0f, 1.0f), headW = std::clamp(w.headWeight, 0.0f, 1.0f);
  const float maxAngle = math::kPi * (1.0f - std::clamp(w.clampWeight, 0.0f, 1.0f));
  // Taken once before any bone turns, so the clamp is measured from the animated pose and not from
  // a view already turned.
  const Vec3 start = eye->rotation() * math::kForward;

  // Each bone takes its share of what is still left, from the hips up; the head comes last.
  struct Link {
    Transform* bone;
    float share;
  };
  // At full weight with bodyWeight 0.4, headWeight 1 and a target 90 degrees off, the spine turns
  // 18 degrees, the chest 28.8 of the 72 left, the neck 21.6 of 43.2 and the head the rest,
  // ignoring how the eye shifts.
  const Link chain[] = {{spine, body * 0.5f}, {chest, body}, {neck, headW * 0.5f}, {head, headW}};
  for (const Link& l : chain) {
    if (!l.bone || l.share <= 0.0f) continue;
    Vec3 want = target - eye->position();
    if (glm::length(want) < 1e-5f) return;
    // The clamp holds the view within maxAngle of where the animation looked.
    const float off = AngleBetween(start, want);
    if (off > maxAngle) {
      if (maxAngle <= 1e-5f) return;
      const Vec3 axis =
          glm::length(glm::cross(start, want)) > 1e-6f ? glm::cross(start, want) : AnyPerpendicular(start);
      want = glm::angleAxis(maxAngle, math::Normalize(axis)) * math::Normalize(start);
    }
    const Vec3 now = eye->rotation() * math::kForward;
    const Quat turn = math::FromToRotation(now, want);
    const Quat part = math::Slerp(Quat(1, 0, 0, 0), turn, l.share * weight);
    l.bone->SetRotation(glm::normalize(part * l.bone->rotation()));
  }
}

}  // namespace kage

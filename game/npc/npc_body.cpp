/*
 * Wraps a character's animation, navigation agent and rigid body in calls that do nothing, or give
 * a neutral answer, when the component is absent. Fetch must run first, because the other calls
 * work through the references it stores. GoTo passes through Move, which switches the agent on and
 * lets Release free the body; Stand undoes this by switching the agent off and making the body
 * kinematic.
 */
#include "game/npc/npc_body.h"

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace kage {

void FaceUpright(Transform& t, const Vec3& point) {
  const Vec3 here = t.position();
  // Taking the character's own height leaves only a horizontal turn: from (0, 0, 0), the point (3,
  // 5, 4) becomes (3, 0, 4).
  const Vec3 level(point.x, here.y, point.z);
  if (glm::distance(level, here) > 1e-4f) t.LookAt(level);
}

void MeetOnly(int layer, int only) {
  for (int l = 0; l < 32; ++l) {
    const bool ignore = l != only;
    // Only pairs whose setting differs are written, so a repeated call changes nothing. With only
    // = 8, layers 0 to 7 and 9 to 31 are ignored and 8 is met.
    if (Physics::GetIgnoreLayerCollision(layer, l) != ignore) Physics::IgnoreLayerCollision(layer, l, ignore);
  }
}

void NpcBody::Fetch(GameObject& self) {
  anim = self.GetComponent<Animation>();
  nav = self.GetComponent<NavMeshAgent>();
  rb = self.GetComponent<Rigidbody>();
}

Animation* NpcBody::animation() const { return anim.Get(); }
NavMeshAgent* NpcBody::agent() const { return nav.Get(); }
Rigidbody* NpcBody::body() const { return rb.Get(); }

void NpcBody::Play(std::string_view clip) {
  if (Animation* a = anim.Get()) a->CrossFade(clip);
}

bool NpcBody::IsPlaying(std::string_view clip) const {
  const Animation* a = anim.Get();
  return a && a->IsPlaying(clip);
}

bool NpcBody::IsPlayingAny(std::initializer_list<std::string_view> clips) const {
  for (std::string_view c : clips)
    if (IsPlaying(c)) return true;
  return false;
}

void NpcBody::EnableAgent() {
  if (NavMeshAgent* a = nav.Get()) a->SetEnabled(true);
}

void NpcBody::Release() {
  // An agent under way holds the body kinematic itself and hands it back on
  // arrival; freeing it every frame would only re-add it to the physics.
  const NavMeshAgent* a = nav.Get();
  if (!a || a->velocity() == Vec3(0.0f)) SetKinematic(false);
}

void NpcBody::Move() {
  EnableAgent();
  Release();
}

void NpcBody::GoTo(const Vec3& point) {
  // Stand may have switched the agent off, so it is switched on again before it gets a
  // destination.
  Move();
  if (NavMeshAgent* a = nav.Get()) a->SetDestination(point);
}

void NpcBody::GoTo(const Vec3& point, float speed) {
  GoTo(point);
  SetSpeed(speed);
}

void NpcBody::SetSpeed(float speed) {
  if (NavMeshAgent* a = nav.Get()) a->speed = speed;
}

void NpcBody::SetStoppingDistance(float distance) {
  if (NavMeshAgent* a = nav.Get()) a->stoppingDistance = distance;
}

float NpcBody::RemainingDistance() const {
  const NavMeshAgent* a = nav.Get();
  // Infinity here and 0 from StoppingDistance mean that a missing agent never compares as having
  // arrived.
  return a ? a->remainingDistance() : NavMeshAgent::kInfinity;
}

bool NpcBody::HasPath() const {
  const NavMeshAgent* a = nav.Get();
  return a && a->hasPath();
}

float NpcBody::StoppingDistance() const {
  const NavMeshAgent* a = nav.Get();
  return a ? a->stoppingDistance : 0.0f;
}

void NpcBody::Stand() {
  if (NavMeshAgent* a = nav.Get()) a->SetEnabled(false);
  SetKinematic(true);
}

void NpcBody::SetKinematic(bool kinematic) {
  if (Rigidbody* b = rb.Get()) b->SetKinematic(kinematic);
}

}  // namespace kage

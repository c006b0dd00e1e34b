#pragma once
// What guards and civilians do with their bodies: clips started by name with
// the default cross-fade, the navigation agent walked to a point, and the
// rigid body made kinematic whenever they stand still so nothing shoves them.
#include <initializer_list>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace kage {

class Animation;
class GameObject;
class NavMeshAgent;
class Rigidbody;
class Transform;

// Turns t about its vertical axis to face point, upright whatever the height
// between them; a point straight above or below leaves it as it is.
void FaceUpright(Transform& t, const Vec3& point);

// Lets physics layer `layer` meet layer `only` and no other (a global switch),
// so a volume that only ever looks for the hero costs nothing beside anyone else.
void MeetOnly(int layer, int only);

class NpcBody {
 public:
  // Takes the clip player, agent and body of the character's own object.
  void Fetch(GameObject& self);

  Animation* animation() const;
  NavMeshAgent* agent() const;
  Rigidbody* body() const;

  void Play(std::string_view clip);
  bool IsPlaying(std::string_view clip) const;
  bool IsPlayingAny(std::initializer_list<std::string_view> clips) const;

  void EnableAgent();
  // Body dynamic, unless the agent is carrying it (it then holds it kinematic).
  void Release();
  // Agent on and body released.
  void Move();
  // Move, then head for point.
  void GoTo(const Vec3& point);
  void GoTo(const Vec3& point, float speed);
  void SetSpeed(float speed);
  void SetStoppingDistance(float distance);
  // Along the agent's path; infinite without an agent or a path.
  float RemainingDistance() const;
  bool HasPath() const;
  float StoppingDistance() const;
  // Agent off and body kinematic.
  void Stand();
  void SetKinematic(bool kinematic);

 private:
  Ref<Animation> anim;
  Ref<NavMeshAgent> nav;
  Ref<Rigidbody> rb;
};

}  // namespace kage

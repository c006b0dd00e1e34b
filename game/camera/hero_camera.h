#pragma once
// Places the game camera around the hero after every frame: first person,
// a chase view that turns the hero to the view heading, or a free orbit.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace kage {

class Camera;
class GameObject;
class HeroCtrl;
class TouchPad;
class Transform;

enum class CameraState : std::int32_t { FirstPerson = 0, ThirdPerson = 1, Orbit = 2 };

// One frame of look input.
struct CamInput {
  float mX = 0.0f, mY = 0.0f, mSW = 0.0f;
  bool doFPS = false, do3rdP = false, doOrbit = false, doLShift = false;
};

class HeroCamera : public Behaviour {
 public:
  HeroCamera();

  std::uint32_t collisionLayers = Physics::kAllLayers;
  float heroHeight = 2.0f;
  float heroDistance = 5.0f;
  float minDistance = 2.0f;
  float maxDistance = 10.0f;
  int zoomRate = 200;
  float zoomDampening = 5.0f;
  float xSpeed = 100.0f;
  float ySpeed = 100.0f;
  bool invertMouseY = false;
  float rotationDampening = 3.0f;
  float offsetFromWall = 0.1f;
  float clipRadius = 0.3f;  // the lens keeps this far from anything solid
  float shoulderOffset = 0.0f;  // metres to the view's right of his head the lens looks past
  float nearLift = 1.2f;      // pulled in nearer than this, the lens rises
  float nearLiftRate = 1.0f;  // metres of rise per metre nearer
  float fpsCamDist = -0.15f;
  bool useIdleOrbit = true;
  CameraState camState = CameraState::ThirdPerson;
  Ref<GameObject> cam;
  Ref<GameObject> hero;
  Ref<Transform> headBone;
  int minAngleY = -50;
  int maxAngleY = 60;

  // View state, set at start-up and every frame.
  float xAngl = 0.0f;  // yaw, degrees
  float yAngl = 0.0f;  // pitch, degrees
  float curDist = 0.0f;
  float desDist = 0.0f;
  float finalDist = 0.0f;
  Ref<HeroCtrl> hCtrl;
  CamInput camInput;
  Ref<TouchPad> touchPad;

  void ChangeGameControls(int pCamState);
  static float ClampAngle(float angle, float min, float max);

  void Start() override;
  void LateUpdate() override;

  // Registry access to one member of camInput (the registry has no nested records).
  template <auto Member>
  const auto& CamInputField() const {
    return camInput.*Member;
  }
  template <auto Member>
  void SetCamInputField(const std::decay_t<decltype(std::declval<CamInput&>().*Member)>& value) {
    camInput.*Member = value;
  }

 private:
  void ReadInput();
  void IdleOrbit();
  void PlaceFirstPerson();
  // Chase and orbit share one placement; chase turns the hero, orbit leaves him be.
  void PlaceAround(bool chase);
  void PlaceCurrentMode();
  void SetFieldOfView(float fov);
  // Pitch change from this frame's vertical look, applied from the next frame.
  void ApplyVerticalLook(float input);
  // Turns the hero to his target guard; false when there is none.
  bool TurnsHero() const;
  bool FaceTarget();
  // from moved by `by`, or as far as the lens goes that way before meeting anything.
  Vec3 StepClear(const Vec3& from, const Vec3& by) const;
  // Where a lens-sized ball swept from `from` toward `to` first touches scenery.
  Vec3 KeepLensClear(const Vec3& from, const Vec3& to) const;
  TouchPad* Pad();
  // This frame's vertical look: the look pad's, or the mouse's without one.
  float VerticalLook();
  Camera* CameraComponent() const;
};

}  // namespace kage

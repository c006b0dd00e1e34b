#pragma once
// Places the game camera around the hero after every frame: first person,
// a chase view that turns the hero to the view heading, or a free orbit.
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace kage {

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
  float fpsCamDist = -0.15f;
  bool useIdleOrbit = true;
  CameraState camState = CameraState::ThirdPerson;
  Ref<GameObject> cam;
  Ref<GameObject> hero;
  Ref<Transform> headBone;
  int minAngleY = -50;
  int maxAngleY = 60;

  void ChangeGameControls(int pCamState);
  static float ClampAngle(float angle, float min, float max);

  void Start() override;
  void LateUpdate() override;
};

}  // namespace kage

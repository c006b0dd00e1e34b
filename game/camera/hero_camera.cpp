#include "game/camera/hero_camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/ui/touch_pad.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/hud.h"

namespace kage {
namespace {

constexpr float kLensMargin = 0.05f;  // how far short of a wall or ceiling a stepped lens stops
constexpr float kFirstPersonFov = 80.0f;
constexpr float kViewFov = 70.0f;
// Look input arrives per frame; this scales it to degrees.
constexpr float kLookScale = 0.02f;
// How fast the hero swings round to the view heading when the stick wakes him from an orbit.
constexpr float kOrbitExitTurn = 35.0f;

// The last object named "head" below root, in hierarchy order.
Transform* FindHead(Transform* root) {
  Transform* found = nullptr;
  std::vector<Transform*> open{root};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    if (t != root && t->gameObject()->name == "head") found = t;
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) open.push_back(*it);
  }
  return found;
}

// Keeps a transform's own pitch and roll and gives it the yaw of view.
void TakeYaw(Transform* t, const Quat& view) {
  const Vec3 own = t->eulerAngles();
  t->SetRotation(math::Euler(own.x, math::ToEuler(view).y, own.z));
}

}  // namespace

HeroCamera::HeroCamera() = default;

float HeroCamera::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void HeroCamera::Start() {
  hero = gameObject();
  hCtrl = GetComponent<HeroCtrl>();
  if (!cam) {
    if (Camera* main = Camera::main())
      cam = main->gameObject();
    else
      cam = GameObject::FindWithTag("MainCamera");
  }
  if (GameObject* c = cam.Get()) {
    const Vec3 e = c->transform()->eulerAngles();
    xAngl = e.y;
    yAngl = e.x;
  }
  curDist = desDist = finalDist = heroDistance;

  if (Window* w = Window::Current()) w->SetMouseCaptured(true);
  if (!headBone) headBone = FindHead(transform());
  Pad();
}

TouchPad* HeroCamera::Pad() {
  // The hero may find his display after this start-up ran; pick the pad up then.
  if (!touchPad)
    if (HeroCtrl* hc = hCtrl.Get())
      if (HUD* hud = hc->getHUD()) touchPad = hud->touchPad;
  return touchPad.Get();
}

Vec3 HeroCamera::KeepLensClear(const Vec3& from, const Vec3& to) const {
  // The obstruction line sees only what lies on it; a ball the size of the
  // lens swept the same way keeps the near plane out of walls, ceilings,
  // props and the ground when looking up.
  const Vec3 along = to - from;
  const float length = glm::length(along);
  if (!(clipRadius > 0.0f) || length < 1e-4f) return to;
  const Vec3 dir = along / length;
  RaycastHit hit;
  if (!Physics::SphereCast(from, clipRadius, dir, hit, length, collisionLayers)) return to;
  return from + dir * hit.distance;
}

Vec3 HeroCamera::StepClear(const Vec3& from, const Vec3& by) const {
  // It stops a little short of what it meets, so a sweep from there starts clear of it.
  const float length = glm::length(by);
  if (length < 1e-4f) return from;
  const float reach = math::Distance(from, KeepLensClear(from, from + by));
  if (reach >= length - 1e-4f) return from + by;
  return from + by * (std::max(0.0f, reach - kLensMargin) / length);
}

float HeroCamera::VerticalLook() {
  TouchPad* pad = Pad();
  return pad ? pad->GetAxis("Vertical") : Input::GetAxis("Mouse Y");
}

Camera* HeroCamera::CameraComponent() const {
  GameObject* c = cam.Get();
  return c ? c->GetComponentInChildren<Camera>() : nullptr;
}

void HeroCamera::SetFieldOfView(float fov) {
  if (Camera* c = CameraComponent()) c->fieldOfView = fov;
}

void HeroCamera::ReadInput() {
  // The mode keys are virtual buttons of their own, so no attack key also switches the view.
  camInput.doFPS = Input::GetButtonDown("CamFirstPerson");
  camInput.doOrbit = Input::GetButtonDown("CamOrbit");
  camInput.do3rdP = Input::GetButtonDown("CamChase");
  camInput.doLShift = Input::GetButton("HoldLook");
  TouchPad* pad = Pad();
  camInput.mX = pad ? pad->GetAxis("Horizontal") : 0.0f;
  camInput.mY = pad ? pad->GetAxis("Vertical") : 0.0f;
}

void HeroCamera::LateUpdate() {
  ReadInput();
  if (camInput.doFPS) {
    SetFieldOfView(kFirstPersonFov);
    camState = CameraState::FirstPerson;
  } else if (camInput.doOrbit) {
    SetFieldOfView(kViewFov);
    camState = CameraState::Orbit;
  } else if (camInput.do3rdP) {
    SetFieldOfView(kViewFov);
    camState = CameraState::ThirdPerson;
  } else if (useIdleOrbit) {
    IdleOrbit();
  }
  PlaceCurrentMode();
}

void HeroCamera::ChangeGameControls(int pCamState) {
  switch (pCamState) {
    case static_cast<int>(CameraState::FirstPerson):
      SetFieldOfView(kFirstPersonFov);
      break;
    case static_cast<int>(CameraState::ThirdPerson):
    case static_cast<int>(CameraState::Orbit):
      SetFieldOfView(kViewFov);
      break;
    default:
      return;
  }
  camState = static_cast<CameraState>(pCamState);
  PlaceCurrentMode();
}

void HeroCamera::IdleOrbit() {
  HeroCtrl* hc = hCtrl.Get();
  if (!hc) return;
  // A drawn bow or gun shoots where the player looks: the view keeps turning him at rest.
  const bool aiming = hc->baseState == BaseState::Combat && hc->weaponState != WeaponState::None &&
                      hc->weaponState != WeaponState::Sword;
  if (hc->h == 0.0f && hc->v == 0.0f && !aiming) {
    hc->canRotate = false;
    camState = CameraState::Orbit;
    return;
  }
  if (camState != CameraState::Orbit) return;
  if (GameObject* h = hero.Get(); h && TurnsHero()) {
    Transform* t = h->transform();
    const float camYaw = cam ? cam->transform()->eulerAngles().y : xAngl;
    t->SetRotation(math::Lerp(t->rotation(), math::Euler(0.0f, camYaw, 0.0f), Time::deltaTime * kOrbitExitTurn));
  }
  hc->canRotate = true;
  camState = CameraState::ThirdPerson;
}

void HeroCamera::PlaceCurrentMode() {
  switch (camState) {
    case CameraState::FirstPerson:
      PlaceFirstPerson();
      break;
    case CameraState::ThirdPerson:
      PlaceAround(true);
      break;
    case CameraState::Orbit:
      PlaceAround(false);
      break;
  }
}

void HeroCamera::ApplyVerticalLook(float input) {
  const float delta = input * ySpeed * kLookScale;
  yAngl += invertMouseY ? delta : -delta;
}

// A climbing hero faces his wall whatever the view does.
bool HeroCamera::TurnsHero() const {
  const HeroCtrl* hc = hCtrl.Get();
  return !hc || hc->baseState != BaseState::Climb;
}

bool HeroCamera::FaceTarget() {
  Transform* target = hCtrl && TurnsHero() ? hCtrl->ememyForTarget.Get() : nullptr;
  if (!target) return false;
  // Upright: a guard on a roof above must not tip him over (his root motion would carry him up the wall).
  Transform* t = hero->transform();
  const Vec3 at = target->position();
  t->LookAt(Vec3(at.x, t->position().y, at.z));
  return true;
}

void HeroCamera::PlaceFirstPerson() {
  GameObject* c = cam.Get();
  GameObject* h = hero.Get();
  if (!c || !h) return;
  Transform* ct = c->transform();
  Transform* ht = h->transform();

  xAngl += camInput.mX * xSpeed * kLookScale;
  yAngl = ClampAngle(yAngl, static_cast<float>(minAngleY) / 1.5f, static_cast<float>(maxAngleY) / 1.1f);
  desDist = fpsCamDist;
  const Quat r = math::Euler(yAngl, xAngl, 0.0f);
  // The eye hangs off last frame's view axes.
  const Vec3 head = headBone ? headBone->position() : ht->position();
  const Vec3 p = head - ct->forward() * desDist + ct->up() * (heroHeight / 4.0f);

  ApplyVerticalLook(VerticalLook());
  if (TurnsHero()) TakeYaw(ht, r);
  ct->SetRotation(r);
  ct->SetPosition(p);
}

void HeroCamera::PlaceAround(bool chase) {
  GameObject* c = cam.Get();
  GameObject* h = hero.Get();
  if (!c || !h) return;
  Transform* ct = c->transform();
  Transform* ht = h->transform();
  const float dt = Time::deltaTime;

  if (chase) FaceTarget();

  desDist -= camInput.mSW * dt * static_cast<float>(zoomRate) * std::fabs(desDist);
  desDist = std::clamp(desDist, minDistance, maxDistance);
  finalDist = desDist;

  xAngl += camInput.mX * xSpeed * kLookScale;
  yAngl = ClampAngle(yAngl, static_cast<float>(minAngleY), static_cast<float>(maxAngleY));
  const Quat r = math::Euler(yAngl, xAngl, 0.0f);
  const Vec3 viewFwd = r * math::kForward;

  // The lens looks over his right shoulder, so what he aims at is not hidden
  // behind his head; a wall at his right keeps it in.
  const Vec3 head = ht->position() + Vec3(0.0f, heroHeight, 0.0f);
  const Vec3 lookAt = StepClear(head, r * math::kRight * shoulderOffset);
  const Vec3 heroPos = ht->position() + (lookAt - head);
  const Vec3 offset(0.0f, -heroHeight / 1.2f, 0.0f);
  const Vec3 wanted = heroPos - (viewFwd * desDist + offset);
  // The chase line ends a metre lower and a metre along world forward, so low cover counts too.
  const Vec3 lineEnd = chase ? wanted - math::kUp + math::kForward : wanted;

  RaycastHit hit;
  if (Physics::Linecast(lookAt, lineEnd, hit, collisionLayers)) {
    const float d = math::Distance(lookAt, hit.point) - offsetFromWall;
    finalDist = d;
    // Jump in front of an obstacle at once, ease back out.
    curDist = d > curDist ? math::Lerp(curDist, d, dt * zoomDampening) : d;
  } else {
    curDist = math::Lerp(curDist, finalDist, dt * zoomDampening);
  }
  // Backed close against a wall, the lens rises over his head instead of
  // sinking into it; lifted first, so it clears the wall it backs toward.
  const float lift = std::max(0.0f, nearLift - curDist) * nearLiftRate;
  const Vec3 over = StepClear(lookAt, math::kUp * lift);
  const Vec3 p = KeepLensClear(over, heroPos - (viewFwd * curDist + offset) + (over - lookAt));

  // The look pad carries the mouse, touch drags and the right stick alike, so
  // every player can look up and down in orbit too.
  if (!camInput.doLShift) ApplyVerticalLook(VerticalLook());

  if (chase && !FaceTarget() && TurnsHero()) TakeYaw(ht, r);
  ct->SetRotation(r);
  ct->SetPosition(p);
}

namespace {

template <auto Member>
void CamInputProperty(TypeBuilder<HeroCamera>& t, std::string name) {
  t.Property(std::move(name), &HeroCamera::CamInputField<Member>, &HeroCamera::SetCamInputField<Member>);
}

}  // namespace

KAGE_REGISTER(HeroCamera, Behaviour) {
  using C = HeroCamera;
  // After the hero's own start-up, which finds the display whose look pad the camera reads.
  t.Order(1)
      .Field("collisionLayers", &C::collisionLayers)
      .Field("heroHeight", &C::heroHeight)
      .Field("heroDistance", &C::heroDistance)
      .Field("minDistance", &C::minDistance)
      .Field("shoulderOffset", &C::shoulderOffset)
      .Field("nearLift", &C::nearLift)
      .Field("nearLiftRate", &C::nearLiftRate)
      .Field("maxDistance", &C::maxDistance)
      .Field("zoomRate", &C::zoomRate)
      .Field("zoomDampening", &C::zoomDampening)
      .Field("xSpeed", &C::xSpeed)
      .Field("ySpeed", &C::ySpeed)
      .Field("invertMouseY", &C::invertMouseY)
      .Field("rotationDampening", &C::rotationDampening)
      .Field("offsetFromWall", &C::offsetFromWall)
      .Field("clipRadius", &C::clipRadius)
      .Field("fpsCamDist", &C::fpsCamDist)
      .Field("useIdleOrbit", &C::useIdleOrbit)
      .Field("camState", &C::camState)
      .Field("cam", &C::cam)
      .Field("hero", &C::hero)
      .Field("headBone", &C::headBone)
      .Field("minAngleY", &C::minAngleY)
      .Field("maxAngleY", &C::maxAngleY)
      .Field("xAngl", &C::xAngl)
      .Field("yAngl", &C::yAngl)
      .Field("curDist", &C::curDist)
      .Field("desDist", &C::desDist)
      .Field("finalDist", &C::finalDist)
      .Field("hCtrl", &C::hCtrl)
      .Field("touchPad", &C::touchPad)
      .Method("ChangeGameControls", &C::ChangeGameControls);
  CamInputProperty<&CamInput::mX>(t, "camInput.mX");
  CamInputProperty<&CamInput::mY>(t, "camInput.mY");
  CamInputProperty<&CamInput::mSW>(t, "camInput.mSW");
  CamInputProperty<&CamInput::doFPS>(t, "camInput.doFPS");
  CamInputProperty<&CamInput::do3rdP>(t, "camInput.do3rdP");
  CamInputProperty<&CamInput::doOrbit>(t, "camInput.doOrbit");
  CamInputProperty<&CamInput::doLShift>(t, "camInput.doLShift");
}

}  // namespace kage

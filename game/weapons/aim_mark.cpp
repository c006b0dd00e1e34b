#include "game/weapons/aim_mark.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_icon_atlas.h"
#include "engine/ui/ui_system.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/weapons/hit_targets.h"
#include "game/weapons/projectile.h"

namespace kage {
namespace {

constexpr float kChestHeight = 1.4f;
constexpr float kDotScale = 0.25f;  // the centre dot against the ring

void AddIcon(UiDrawList& list, const char* icon, Vec2 at, float half, Color color) {
  const UiIconAtlas& atlas = UiIconAtlas::Default();
  UiQuad q;
  const bool found = atlas.Find(icon, q.uvMin, q.uvMax);
  q.min = at - Vec2(half);
  q.max = at + Vec2(half);
  q.color = color;
  q.texture = found ? &atlas.texture() : nullptr;
  list.quads.push_back(q);
}

// The body a projectile's contact reaches: red only if the blow would hurt it,
// so not a shielded guard, whom arrows and shurikens only glance off.
bool Hurts(const Transform* struck) {
  const GameObject* o = struck ? struck->gameObject() : nullptr;
  if (!o || !o->CompareTag("Enemy")) return false;
  const auto* target = o->GetComponent<EnemyHitTarget>();
  return target && !target->isArrowAndSurrikenAccepted;
}

}  // namespace

AimMark::AimMark() = default;

void AimMark::OnEnable() { List(); }

void AimMark::OnDisable() {
  visible_ = false;
  pending_ = nullptr;
  Unlist();
}

const Transform* AimMark::Launcher(bool& ready) {
  ready = false;
  if (!hero) hero = GetComponent<HeroCtrl>();  // found once, not every frame
  const HeroCtrl* h = hero.Get();
  if (!h || h->isDied || GameConstants::currentGameState != GameState::GamePlay) return nullptr;
  // Climbing, swimming or a ragdoll: nothing can be shot.
  if (h->baseState != BaseState::Base && h->baseState != BaseState::Combat) return nullptr;
  if (h->weaponState == WeaponState::Bow) {
    ready = true;
    return from.Get();
  }
  if (h->weaponState == WeaponState::None && h->maxSurrikenContains > 0) {
    ready = true;
    return throwFrom.Get() ? throwFrom.Get() : from.Get();
  }
  return nullptr;
}

void AimMark::Place(UiSystem& ui) { pending_ = &ui; }

const AimMark& AimMark::Settled() const {
  // Components live on the heap, never as const objects: settling a read is safe.
  if (pending_) const_cast<AimMark*>(this)->PlaceNow(*pending_);
  return *this;
}

void AimMark::PlaceNow(UiSystem& ui) {
  pending_ = nullptr;
  visible_ = false;
  onTarget_ = false;
  const Camera* cam = Camera::main();
  bool ready = false;
  const Transform* launcher = Launcher(ready);
  if (!cam || !ready || Hidden()) return;

  const Transform* body = transform();
  const Vec3 origin = launcher ? launcher->position() : body->position() + Vec3(0.0f, kChestHeight, 0.0f);
  // Along the way the projectile will fly from there: a shuriken leaves its
  // hand point flat along that point's -X, an arrow along its point's +Z.
  const bool star = launcher && launcher == throwFrom.Get() && hero->weaponState == WeaponState::None;
  const Vec3 heading = launcher ? launcher->rotation() * DestoryWeapon::FlightAxis(star) : body->forward();
  RaycastHit hit;
  if (Physics::Raycast(origin, heading, hit, range, layers)) {
    aimPoint_ = hit.point;
    onTarget_ = Hurts(hit.transform());
  } else {
    aimPoint_ = origin + heading * range;
  }

  const Vec3 v = cam->WorldToViewportPoint(aimPoint_);
  if (v.z <= cam->nearClip) return;
  position_ = Vec2(v.x, v.y) * ui.screenSize();
  const Vec2 screen = ui.screenSize();
  visible_ = position_.x >= 0 && position_.y >= 0 && position_.x <= screen.x && position_.y <= screen.y;
}

void AimMark::DrawOverlay(UiSystem& ui, UiDrawList& list) {
  if (!Settled().visible_) return;
  const float half = size * ui.screenSize().y / 720.0f * 0.5f;
  const Color c = onTarget_ ? onTargetColor : color;
  AddIcon(list, "ring", position_, half, c);
  AddIcon(list, "dot", position_, half * kDotScale, c);
}

KAGE_REGISTER(AimMark, Behaviour) {
  t.Field("hero", &AimMark::hero);
  t.Field("from", &AimMark::from);
  t.Field("throwFrom", &AimMark::throwFrom);
  t.Field("range", &AimMark::range);
  t.Field("layers", &AimMark::layers);
  t.Field("size", &AimMark::size);
  t.Field("color", &AimMark::color);
  t.Field("onTargetColor", &AimMark::onTargetColor);
  t.ReadOnly("visible", &AimMark::visible);
  t.ReadOnly("onTarget", &AimMark::onTarget);
}

}  // namespace kage

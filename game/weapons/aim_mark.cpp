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
  if (!cam || !ready) return;

  const Transform* body = transform();
  const Vec3 origin = launcher ? launcher->position() : body->position() + Vec3(0.0f, kChestHeight, 0.0f);
  const Vec3 heading = body->forward();
  RaycastHit hit;
  if (Physics::Raycast(origin, heading, hit, range, layers)) {
    aimPoint_ = hit.point;
    const Transform* struck = hit.transform();
    onTarget_ = struck && struck->gameObject()->CompareTag("Enemy");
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

#include "game/frontend/ui_anim/dialog_animation.h"

#include <cstdint>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_system.h"

namespace kage {

namespace {
// Which of the four sides a slide uses. The draws come from a stream of
// their own, seeded with the process seed: a panel that slides must not
// change what the guards and the civilians draw after it.
int DrawSide() {
  static std::mt19937 stream;
  static uint64_t seededWith = 0;
  static bool seeded = false;
  if (!seeded || seededWith != Random::Seed()) {
    seededWith = Random::Seed();
    stream.seed(static_cast<std::mt19937::result_type>(seededWith ^ (seededWith >> 32)));
    seeded = true;
  }
  const int d = 1 + static_cast<int>(stream() % 9999u);  // 1..9999
  return d % 4;
}

Vec2 ScreenSize() {
  const UiSystem* ui = UiSystem::Current();
  return ui ? ui->screenSize() : Vec2(1280.0f, 720.0f);
}
}  // namespace

DialogAnimation::DialogAnimation() { SetHooks(kHookNone); }

void DialogAnimation::OnEnable() { playAnimation(); }

// Hidden mid-slide, it must not go on moving while nobody sees it.
void DialogAnimation::OnDisable() { Tween::CancelAll(gameObject()); }

void DialogAnimation::playAnimation() {
  const int side = DrawSide();
  const Vec2 screen = ScreenSize();
  transform()->SetLocalPosition(Vec3(0.0f));
  const TweenAxis axis = side >= 2 ? TweenAxis::Y : TweenAxis::X;
  const float from = side == 3 ? screen.y : side == 0 ? screen.x : 0.0f;
  Tween::MoveFrom(gameObject(), axis, from, kInSeconds);
}

void DialogAnimation::exitAnimation() {
  const int side = DrawSide();
  const Vec2 screen = ScreenSize();
  const TweenAxis axis = side >= 2 ? TweenAxis::Y : TweenAxis::X;
  const float span = side >= 2 ? screen.y : screen.x;
  const float to = side == 3 || side == 1 ? 2.0f * span : -2.0f * span;
  Tween::MoveTo(gameObject(), axis, to, kOutSeconds).onComplete(this, "hideObject");
}

void DialogAnimation::hideObject() { gameObject()->SetActive(false); }

KAGE_REGISTER(DialogAnimation, Behaviour) {
  t.Method("exitAnimation", &DialogAnimation::exitAnimation).Method("hideObject", &DialogAnimation::hideObject);
}

}  // namespace kage

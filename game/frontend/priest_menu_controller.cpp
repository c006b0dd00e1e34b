/*
 * Runs a one-way sequence from Update: walk, switch the backdrop once, stop, then leave the timed
 * effects to a coroutine. The two public flags mark the steps already done, and nothing here
 * clears them, so setting one in the scene data skips its step.
 */
#include "game/frontend/priest_menu_controller.h"

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/frontend/main_menus.h"
#include "game/npc/npc_body.h"

namespace kage {
namespace {

constexpr float kFirstEffectDelay = 3.0f;
constexpr float kEffectInterval = 2.0f;

}  // namespace

PriestMenuController::PriestMenuController() { SetHooks(kHookUpdate); }

void PriestMenuController::Start() { mAnimat = GetComponent<Animation>(); }

Animation* PriestMenuController::animation() const { return mAnimat.Get(); }

void PriestMenuController::Update() {
  const Transform* goal = target.Get();
  if (!goal) return;
  const Vec3 to = goal->position();
  const float d = glm::distance(transform()->position(), to);
  if (d > kPrayDistance && !isStopWalking) {
    Walk(to);
    // Measured again after the step: a step from 1.3 m to 0.9 m still switches the backdrop,
    // though the next frame no longer enters this branch.
    if (glm::distance(transform()->position(), to) < kBackdropDistance && !isBGVisible) {
      // Set before the call, so a missing menu or backdrop is not tried again.
      isBGVisible = true;
      SwitchBackdrop();
    }
    return;
  }
  Animation* anim = mAnimat.Get();
  // Without an Animation, or while "walking" is not playing, he just stands here and the test
  // repeats next frame.
  if (anim && anim->IsPlaying("walking") && !isStopWalking) {
    isStopWalking = true;
    anim->CrossFade("dua");
    StartCoroutine(StartPriestingOnNinja());
  }
}

void PriestMenuController::Walk(const Vec3& to) {
  // Upright towards where he walks; never past the target.
  FaceUpright(*transform(), to);
  transform()->SetPosition(math::MoveTowards(transform()->position(), to, speed * Time::deltaTime));
}

void PriestMenuController::SwitchBackdrop() {
  const MainMenus* menu = mMainMenu.Get();
  if (!menu) return;
  const Transform* root = menu->transform();
  // The backdrop is child 8, so the menu needs at least nine children.
  if (root->childCount() <= kBackdropChild) return;
  const Transform* backdrop = root->GetChild(kBackdropChild);
  if (backdrop->childCount() < 2) return;
  backdrop->GetChild(0)->gameObject()->SetActive(false);
  backdrop->GetChild(1)->gameObject()->SetActive(true);
}

void PriestMenuController::ShowEffect(size_t index) {
  // A short list or an empty slot shows nothing.
  if (index < animations.size())
    if (GameObject* o = animations[index].Get()) o->SetActive(true);
}

// Counted from the change to "dua", effect 0 appears after about 3 s and effect 1 after about 5 s.
Routine PriestMenuController::StartPriestingOnNinja() {
  co_await WaitForSeconds{kFirstEffectDelay};
  ShowEffect(0);
  co_await WaitForSeconds{kEffectInterval};
  ShowEffect(1);
  co_await WaitForSeconds{kEffectInterval};
}

KAGE_REGISTER(PriestMenuController, Behaviour) {
  using P = PriestMenuController;
  t.Field("target", &P::target)
      .Field("speed", &P::speed)
      .Field("mMainMenu", &P::mMainMenu)
      .Field("animations", &P::animations)
      .Field("isStopWalking", &P::isStopWalking)
      .Field("isBGVisible", &P::isBGVisible);
}

}  // namespace kage

// Controls half of the heads-up display: attack buttons and their pictures for
// the weapon in hand, ammunition counters, health bar and pack, climb and map
// buttons, the one-off warning typed into the story box, the cutscene skip.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/minimap.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/frontend/cut_scene_text.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/session/letter_typing.h"

namespace kage {
namespace {

using G = GameConstants;

constexpr int kClickEffect = 0;

constexpr int kHealthBarChild = 1;      // of playerProfile
constexpr int kStoryBoxExtraChild = 1;  // of the story box: hidden under a warning

// Picture indices of movesSprites and weaponSprites.
constexpr size_t kMoveSword1 = 0, kMoveSword2 = 1, kMoveBowShot = 2, kMoveKick = 3, kMovePunch = 4;
constexpr size_t kWeaponHands = 0, kWeaponSword = 1, kWeaponBow = 2;
constexpr size_t kMapShownPicture = 0, kMapHiddenPicture = 1;

constexpr float kButtonAnimationTime = 3.0f;
constexpr const char* kHealthPackButton = "HealthPack";  // its key and pad button
constexpr float kTypingLead = 1.0f;
constexpr float kTypingLetter = 0.1f;
constexpr float kTypingTail = 1.25f;
constexpr float kMapButtonDelay = 4.0f;

GameObject* ObjectOf(const Component* c) { return c ? c->gameObject() : nullptr; }

// A control the scene does not have is skipped, so callers pass their references without checking
// them.
void SetShown(const Component* c, bool shown) {
  if (GameObject* o = ObjectOf(c)) o->SetActive(shown);
}

// Reads the object's own flag, so a button still counts as shown while the controls group around
// it is hidden.
bool Shown(const Component* c) {
  GameObject* o = ObjectOf(c);
  return o && o->activeSelf();
}

// A scene that lists fewer pictures keeps the button's current one.
void SetPicture(Button* b, const std::vector<std::string>& pictures, size_t index) {
  if (b && index < pictures.size()) b->SetSprite(pictures[index]);
}

GameObject* ChildOf(const GameObject* o, int index) {
  if (!o || index < 0 || index >= o->transform()->childCount()) return nullptr;
  return o->transform()->GetChild(index)->gameObject();
}

}  // namespace

// Null when the counter is missing or has no parent; callers test for it before they switch the
// group.
GameObject* HUD::CounterGroup(const Text* counter) {
  GameObject* o = ObjectOf(counter);
  Transform* parent = o ? o->transform()->parent() : nullptr;
  return parent ? parent->gameObject() : nullptr;
}

// Runs once the hero is known, from Update or setPlayerController. A hero seen first with 80
// health gets a bar from 0 to 80; calling this again later rescales the bar to the health he has
// then.
void HUD::setPlayerStatus() {
  HeroCtrl* h = playerController();
  if (!h) return;
  GameObject* barObject = ChildOf(playerProfile.Get(), kHealthBarChild);
  if (Slider* bar = barObject ? barObject->GetComponent<Slider>() : nullptr) {
    // The health at first sight is the bar's full length.
    playerHealthBar = bar;
    bar->SetMaxValue(static_cast<float>(h->currentHealth));
    bar->SetValue(static_cast<float>(h->currentHealth));
  }
  // This only hides. The next weaponSelected decides afresh and can bring the counters and the
  // throw button back.
  if (h->maxArrowContains <= 0)
    if (GameObject* g = CounterGroup(arrowCounter.Get())) g->SetActive(false);
  if (h->maxSurrikenContains <= 0) {
    if (GameObject* g = CounterGroup(surrikenCounter.Get())) g->SetActive(false);
    SetShown(throwBtn.Get(), false);
  }
}

// Null, or an object without a HeroCtrl, clears the reference; setPlayerStatus then returns at
// once and Update goes back to searching for the hero.
void HUD::setPlayerController(GameObject* pPlayer) {
  mPlayerConroller = pPlayer ? pPlayer->GetComponent<HeroCtrl>() : nullptr;
  setPlayerStatus();
}

// Polls the hero's numbers and isClimbBtnVisible on each Update that starts with a known hero, so
// other code only has to change those values and never touches the widgets.
void HUD::RefreshControls() {
  HeroCtrl* h = playerController();
  if (!h) return;
  SetShown(climbBtn.Get(), isClimbBtnVisible);
  if (Text* t = surrikenCounter.Get()) t->SetText(std::to_string(h->maxSurrikenContains));
  if (Text* t = arrowCounter.Get()) t->SetText(std::to_string(h->maxArrowContains));
  if (Slider* bar = playerHealthBar.Get()) bar->SetValue(static_cast<float>(h->currentHealth));
  // Keyboard and gamepad reach the offered pack through a button of their own.
  if (Shown(healthRefillerBtn.Get()) && Input::GetButtonDown(kHealthPackButton)) UseHealthPack();
}

// Works in three steps: reset what the last weapon left, set buttons and pictures for the weapon
// in hand, then settle the surriken counter and the throw button, which depend on the second step.
void HUD::weaponSelected() {
  HeroCtrl* h = playerController();
  if (!h) return;
  Button* punch = punchBtn.Get();
  Button* kick = kickBtn.Get();
  Button* weapon = selectWeaponBtn.Get();
  GameObject* arrowGroup = CounterGroup(arrowCounter.Get());

  // Common starting point for the cases below; only the bow turns the arrow counter on again.
  SetShown(weaponSwitchBtn.Get(), false);
  if (arrowGroup) arrowGroup->SetActive(false);
  if (punch) punch->SetInteractable(true);

  switch (h->weaponState) {
    case WeaponState::None:
      SetShown(kick, true);
      SetShown(throwBtn.Get(), true);
      SetPicture(punch, movesSprites, kMovePunch);
      SetPicture(kick, movesSprites, kMoveKick);
      SetPicture(weapon, weaponSprites, kWeaponHands);
      SetShown(punch, true);
      break;
    case WeaponState::Sword:
      SetShown(kick, true);
      SetShown(throwBtn.Get(), false);
      SetPicture(punch, movesSprites, kMoveSword1);
      SetPicture(kick, movesSprites, kMoveSword2);
      SetPicture(weapon, weaponSprites, kWeaponSword);
      SetShown(punch, true);
      break;
    case WeaponState::Bow:
      SetShown(kick, false);
      SetShown(throwBtn.Get(), false);
      SetPicture(punch, movesSprites, kMoveBowShot);
      SetPicture(weapon, weaponSprites, kWeaponBow);
      // The first level teaches the bow: no shot button without arrows.
      SetShown(punch, !(h->maxArrowContains <= 0 && G::currentLevel <= 0));
      if (arrowGroup) arrowGroup->SetActive(true);
      break;
    // These two have no pictures or buttons of their own, so kick, throw and punch stay as the
    // previous weapon left them.
    case WeaponState::Rifle:
    case WeaponState::Pistol:
      break;
  }

  // Has to read the throw button before the next step may hide it: bare-handed on level 1 with no
  // surrikens, the counter stays up at 0 while the button goes.
  if (GameObject* g = CounterGroup(surrikenCounter.Get())) g->SetActive(Shown(throwBtn.Get()));
  // The early levels hide an empty throw button; the counter keeps its state.
  if (h->maxSurrikenContains <= 0 && G::currentLevel <= 1) SetShown(throwBtn.Get(), false);
  SetShown(weapon, true);
}

// weaponSelected is the way back: it shows the weapon button again and those attack buttons the
// weapon uses.
void HUD::HideControls() {
  SetShown(selectWeaponBtn.Get(), false);
  SetShown(kickBtn.Get(), false);
  SetShown(throwBtn.Get(), false);
  SetShown(punchBtn.Get(), false);
}

void HUD::showWeaponSwitchButton() { SetShown(weaponSwitchBtn.Get(), true); }

void HUD::HideWeaponSwitchButton() { SetShown(weaponSwitchBtn.Get(), false); }

// Only shows the button; the health changes when UseHealthPack runs.
void HUD::showHealPackButton() {
  Button* b = healthRefillerBtn.Get();
  if (!b) return;
  SetShown(b, true);
  StartCoroutine(ResetButtonAnimation(b));
}

// The button's own animation runs for its first seconds; then it rests at normal size.
Routine HUD::ResetButtonAnimation(Ref<Button> button) {
  co_await WaitForSeconds{kButtonAnimationTime};
  // Resolved again after the wait, because the button may be gone by then.
  Button* b = button.Get();
  if (!b) co_return;
  // The animator goes off before the scale is set, so that it cannot write its own scale over it.
  if (Animator* a = b->gameObject()->GetComponent<Animator>()) a->SetEnabled(false);
  b->gameObject()->transform()->SetLocalScale(Vec3(1.0f));
}

// Takes the button itself as the record of an open offer. HealthPackOffer asks this first, so an
// offer still on screen is not counted twice.
bool HUD::healthPackOffered() const { return Shown(healthRefillerBtn.Get()); }

// Refills to the full amount whatever is left. Hiding the button also closes the key's path in
// RefreshControls, so one offer gives one refill by key. From there the bar has already been
// written this frame and shows the new health on the next.
void HUD::UseHealthPack() {
  SetShown(healthRefillerBtn.Get(), false);
  if (HeroCtrl* h = playerController()) h->currentHealth = h->getTotalHealth();
}

void HUD::showWarnningForUser(const std::string& pText) {
  // A later warning is dropped, not queued, even when the first has long been typed out.
  if (isWarnningDisplayed) return;
  isWarnningDisplayed = true;  // one warning per level
  GameObject* box = Child(kStoryBoxChild);
  if (GameObject* extra = ChildOf(box, kStoryBoxExtraChild)) extra->SetActive(false);
  if (box) box->SetActive(true);
  StartCoroutine(StartTextAnimation(pText));
}

// Takes the text by value: the routine goes on after showWarnningForUser has returned, when a
// reference to the caller's string might no longer be valid.
Routine HUD::StartTextAnimation(std::string pText) {
  if (Text* t = cutSceneTxt.Get()) t->SetText("");
  co_await WaitForSeconds{kTypingLead};
  co_await TypeLetters(cutSceneTxt, std::move(pText), WaitForSeconds{kTypingLetter}, mSoundManager);
  // Leaves the finished text readable for a moment before the box closes.
  co_await WaitForSeconds{kTypingTail};
  if (GameObject* box = Child(kStoryBoxChild)) box->SetActive(false);
  if (Text* t = cutSceneTxt.Get()) t->SetText("");
}

// A toggle, with the picture picked from the state before the flip: a map that was showing gets
// picture 1, a hidden one picture 0.
void HUD::changeMapCameraStatus() {
  PlaySound(kClickEffect);
  const bool wasShown = isMapCamVisible;
  isMapCamVisible = !isMapCamVisible;
  SetPicture(showCamBtn.Get(), mapCamBtnSprites, wasShown ? kMapHiddenPicture : kMapShownPicture);
  SetShown(mMap.Get(), isMapCamVisible);
}

Routine HUD::HideMap(float delay) {
  co_await WaitForSeconds{delay};
  // Tested after the wait, not before: if the player has hidden the map meanwhile, a blind toggle
  // would open it again.
  if (isMapCamVisible) changeMapCameraStatus();
}

// Goes against its name: after four seconds it shows the map button and hides nothing.
Routine HUD::HideMapCamFromHUD() {
  co_await WaitForSeconds{kMapButtonDelay};
  SetShown(showCamBtn.Get(), true);
}

void HUD::StartHideMap(float delay) { StartCoroutine(HideMap(delay)); }

void HUD::StartHideMapCamFromHUD() { StartCoroutine(HideMapCamFromHUD()); }

// The skip itself is BackToPlay's work; without a tagged camera that carries a CutSceneText only
// the click is heard.
void HUD::SkikCutScene() {
  PlaySound(kClickEffect);
  GameObject* camera = GameObject::FindWithTag("CutSceneCamera");
  if (CutSceneText* story = camera ? camera->GetComponent<CutSceneText>() : nullptr) story->BackToPlay();
}

SoundManager* HUD::getSoundManager() const { return mSoundManager.Get(); }

HeroCtrl* HUD::playerController() const { return mPlayerConroller.Get(); }

Slider* HUD::healthBar() const { return playerHealthBar.Get(); }

}  // namespace kage

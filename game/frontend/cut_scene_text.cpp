#include "game/frontend/cut_scene_text.h"

#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "game/frontend/cut_scene_controller.h"
#include "game/npc/enemy_wave_controller.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/session/letter_typing.h"

namespace kage {
namespace {

using G = GameConstants;

constexpr float kTypingLead = 1.0f;
constexpr float kTypingLetter = 0.1f;
constexpr float kTypingTail = 2.5f;
// The final level's index: its story camera releases the wave like a challenge.
constexpr int kWaveLevel = 9;

GameObject* ChildOf(const GameObject* o, int index) {
  if (!o || index < 0 || index >= o->transform()->childCount()) return nullptr;
  return o->transform()->GetChild(index)->gameObject();
}

GameObject* ParentOf(const GameObject* o) {
  Transform* p = o ? o->transform()->parent() : nullptr;
  return p ? p->gameObject() : nullptr;
}

const std::string& StoryLine(int id) {
  static const std::string kNone;
  if (G::isDungeonModeActivated)
    return id >= 0 && id < static_cast<int>(G::cutSceneDungeonTexts.size()) ? G::cutSceneDungeonTexts[id] : kNone;
  const int level = G::currentLevel;
  if (level < 0 || level >= static_cast<int>(G::cutSceneTexts.size())) return kNone;
  const auto& row = G::cutSceneTexts[level];
  return id >= 0 && id < static_cast<int>(row.size()) ? row[id] : kNone;
}

}  // namespace

CutSceneText::CutSceneText() { SetHooks(kHookUpdate); }

bool CutSceneText::OwnsView() { return CutSceneController::Playing() || Rolling(); }

void CutSceneText::Start() {
  if (GameObject* o = GameObject::FindWithTag("HUD")) mHUD = o->GetComponent<HUD>();
}

void CutSceneText::Update() {
  if (isAnimationStarted) return;
  HUD* hud = mHUD.Get();
  // Play has begun once the objective is dismissed and no panel is up (a
  // resume from a pause during the opening cutscene is not that moment).
  if (!hud || hud->currentMeue != GP_Menus::GamePlayHUD || CutSceneController::Playing()) return;
  isAnimationStarted = true;
  running_ = this;
  if (Animator* a = gameObject()->GetComponent<Animator>()) a->SetEnabled(true);
  // Through the HUD: a desktop mouse must be free to press the skip button.
  hud->SetControlsVisible(false);
}

bool CutSceneText::Rolling() {
  // BackToPlay switches its object off; gone with the scene, the Ref reads null.
  const CutSceneText* run = running_.Get();
  return run && run->isActiveAndEnabled();
}

void CutSceneText::showText(int id) {
  HUD* hud = mHUD.Get();
  Text* text = hud ? hud->cutSceneTxt.Get() : nullptr;
  GameObject* box = ParentOf(text ? text->gameObject() : nullptr);
  if (GameObject* above = ParentOf(box)) above->SetActive(true);
  if (box) box->SetActive(true);
  StartCoroutine(StartTextAnimation(StoryLine(id)));
}

Routine CutSceneText::StartTextAnimation(std::string str) {
  // Not emptied first: a line that starts while another shows is appended to it.
  co_await WaitForSeconds{kTypingLead};
  HUD* hud = mHUD.Get();
  if (!hud) co_return;
  co_await TypeLetters(hud->cutSceneTxt, std::move(str), WaitForSeconds{kTypingLetter}, hud->mSoundManager);
  co_await WaitForSeconds{kTypingTail};
  if (!(hud = mHUD.Get())) co_return;
  if (GameObject* box = ChildOf(hud->gameObject(), HUD::kStoryBoxChild)) box->SetActive(false);
  if (Text* t = hud->cutSceneTxt.Get()) t->SetText("");
}

void CutSceneText::BackToPlay() {
  if (running_.Get() == this) running_ = nullptr;
  if (HUD* hud = mHUD.Get()) {
    if (GameObject* box = ChildOf(hud->gameObject(), HUD::kStoryBoxChild)) box->SetActive(false);
    // Under a pause panel the controls come back with the resume.
    if (G::currentGameState == GameState::GamePlay) hud->SetControlsVisible(true);
  }
  if (G::currentLevel == kWaveLevel || G::isDungeonModeActivated) {
    GameObject* parent = ParentOf(gameObject());
    if (auto* wave = parent ? parent->GetComponent<EnemyWaveController>() : nullptr) wave->StartEnemiesTracking();
  }
  gameObject()->SetActive(false);
  if (G::isDungeonModeActivated)
    Log::Info("CutSceneCompleted:E1:Dungeon:{}", G::currentDungeonLevel);
  else
    Log::Info("CutSceneCompleted:E1:Lvl:{}", G::currentLevel);
}

KAGE_REGISTER(CutSceneText, Behaviour) {
  t.ReadOnly("isAnimationStarted", &CutSceneText::animationStarted)
      .Method("showText", &CutSceneText::showText)
      .Method("BackToPlay", &CutSceneText::BackToPlay);
}

}  // namespace kage

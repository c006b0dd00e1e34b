/*
 * Runs a level's opening as a chain of coroutines. After a delay, Start's routine either hands
 * over to play at once or switches on the animation, whose events then drive the rest. Each text
 * event types one line and starts its own timer to hide the bubble. Skipping only sets a flag and
 * starts one more hide; the hide routine sees the flag, opens the objective panel and switches
 * this object off. currentTextID carries the place in the level's lines from one event to the
 * next.
 */
#include "game/frontend/cut_scene_controller.h"

#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/session/letter_typing.h"

namespace kage {
namespace {

constexpr float kStartDelay = 2.0f;
// Pause between emptying the bubble and typing the first letter.
constexpr float kTypingLead = 1.0f;
constexpr float kSecondHide = 0.1f;
constexpr float kSkipHideDelay = 0.1f;
constexpr int kCutSceneMusic = 5;
constexpr int kClickEffect = 0;

}  // namespace

// cutScenes starts as ten empty entries, so no level has a cutscene until the scene data fills its
// slot. The text rows are indexed by the same level number.
CutSceneController::CutSceneController()
    : cutScenes(kLevels),
      cutSceneTexts{
          {"Now you back into your city to save your people from King and take revenge!",
           "These are the castle guards, you should kill them all and reach inside the ring!",
           "Warning! He is the captain guard. Hint: Stay away from his sight.", ""},
          {"Warning! These are the captain guards, Use bow to kill them. Hint: Stay away from their sights!",
           "Collects the treasure key and kill all the protecting guards!", "", ""},
          {"Kill the Captain guards because they protects the king!", "", "", ""},
          {"The Royal guard which has the keys of Royal presioner, kill and got the key!",
           "Go inside the building and collects the Magna Carta!", "", ""},
          {"Takeout all the guards and help to escape the Royal presioner!",
           "They are surrounding around the building.", "", ""},
          {"Finally you escape the Royal presioner. Now, your next mission is to collect the Royal treasure key "
           "from head guard!",
           "Takeout all the guards and go inside the Royal area.", "", ""},
          {"Kill all the guards and collect the treasure!",
           "He has the keys of Royal presioners, kill and got the key!", "Priest is waiting for your help!", ""},
          {"The Royal guard which has the keys of Royal presioner, kill and got the key!",
           "This is secret room of castle!", "", ""},
          {"Finally you escape the Royal presioner. Now, your next mission is to collect the Royal documents "
           "from Royal area!",
           "He is the Royal Captain guard, kill him to get access of King!", "", ""},
          {"Its time to say - Do or Die! Kill the King!", "", "", ""},
      } {
  SetHooks(kHookNone);
}

void CutSceneController::Start() {
  if (!mHUD) {
    if (GameObject* o = GameObject::FindWithTag("HUD")) mHUD = o->GetComponent<HUD>();
  }
  currentTextID = 0;
  StartCoroutine(StartCutScene());
}

// False for a level outside the list as well as for an empty entry; the size is checked because
// the list is a registered field and need not keep ten entries.
bool CutSceneController::HasCutScene(int level) const {
  return level >= 0 && level < static_cast<int>(cutScenes.size()) && cutScenes[level];
}

// Returns a reference, so the fallback is a static string that outlives the call. A fifth text
// event in one level asks for id 4, past the last column, and gets this empty line.
const std::string& CutSceneController::Line(int level, int id) const {
  static const std::string kNone;
  if (level < 0 || level >= static_cast<int>(cutSceneTexts.size())) return kNone;
  const auto& row = cutSceneTexts[level];
  return id >= 0 && id < static_cast<int>(row.size()) ? row[id] : kNone;
}

bool CutSceneController::Playing() {
  // Its object goes off when the cutscene ends; gone with the scene, the Ref reads null.
  const CutSceneController* c = playing_.Get();
  return c && c->isActiveAndEnabled();
}

void CutSceneController::PlaySound(int id) {
  if (SoundManager* sm = mHUD ? mHUD->getSoundManager() : nullptr) sm->PlaySound(id);
}

void CutSceneController::SetDialogAnimatorEnabled(bool enabled) {
  if (Animator* a = cutSceneDialog ? cutSceneDialog->GetComponent<Animator>() : nullptr) a->SetEnabled(enabled);
}

// The level is read after the wait, so a change of currentLevel during those two seconds still
// counts.
Routine CutSceneController::StartCutScene() {
  co_await WaitForSeconds{kStartDelay};
  const int level = GameConstants::currentLevel;
  if (!HasCutScene(level)) {
    HideAndShowOtherControls(true);
    if (HUD* hud = mHUD.Get()) hud->LevelObjective();
    co_return;
  }
  // Set only on the path that has a cutscene, so Playing() stays false for levels that go straight
  // to the objective.
  playing_ = this;
  if (SoundManager* sm = mHUD ? mHUD->getSoundManager() : nullptr) sm->PlayMusic(kCutSceneMusic);
  if (GameObject* skip = skipBtn.Get()) skip->SetActive(true);
  HideAndShowOtherControls(false);
  if (Animator* a = gameObject()->GetComponent<Animator>()) {
    a->SetEnabled(true);
    // Level 3 sets "isLevel3"; the animator's bool names must match this spelling.
    a->SetBool("isLevel" + std::to_string(level), true);
  } else {
    // Without its animation nothing would ever end the cutscene.
    Log::Error("CutSceneController: no Animator on \"{}\"; level {} skips its cutscene", gameObject()->name, level);
    // Takes the normal ending, so the objective panel still opens.
    SkipCutScene();
  }
}

// hideDelay counts from this call, not from the end of typing. At 0.05 seconds a letter after a
// one second lead, a 40-letter line needs about 3 seconds, so a shorter delay hides it half typed.
void CutSceneController::showNextCutSceneText(float hideDelay) {
  StartCoroutine(StartTextAnimation(Line(GameConstants::currentLevel, currentTextID)));
  ShowCutSceneDialog(hideDelay);
  ++currentTextID;
}

void CutSceneController::ShowCutSceneDialog(float hideDelay) {
  SetDialogAnimatorEnabled(true);
  if (GameObject* d = cutSceneDialog.Get()) d->SetActive(true);
  // An earlier hide timer is not cancelled. The next line should come later than the previous
  // hideDelay plus kSecondHide, or the old timer closes the new bubble.
  StartCoroutine(HideCutSceneDialog(hideDelay));
}

// The string is taken by value because the routine outlives its caller and needs its own copy
// across the waits.
Routine CutSceneController::StartTextAnimation(std::string str) {
  if (Text* t = cutSceneTxt.Get()) t->SetText("");
  co_await WaitForSeconds{kTypingLead};
  co_await TypeLetters(cutSceneTxt, std::move(str), letterDelay, mHUD ? mHUD->mSoundManager : Ref<SoundManager>{});
}

// Serves both the end of a line and the end of the cutscene; isCutSceneSkiped tells them apart.
Routine CutSceneController::HideCutSceneDialog(float delay) {
  co_await WaitForSeconds{delay};
  SetDialogAnimatorEnabled(false);
  GameObject* dialog = cutSceneDialog.Get();
  if (dialog) {
    dialog->SetActive(false);
    // Its animation grows it again from nothing next time.
    if (RectTransform* r = dialog->GetComponent<RectTransform>()) r->sizeDelta = Vec2(0.0f);
  }
  co_await WaitForSeconds{kSecondHide};
  // The Ref is read again because the dialog may have been destroyed during the wait.
  if (GameObject* d = cutSceneDialog.Get()) d->SetActive(false);
  // An ordinary line stops here. The flag is read after both waits, so a line's timer already
  // running when the skip comes can also be the one that ends the cutscene.
  if (!isCutSceneSkiped) co_return;
  if (HUD* hud = mHUD.Get()) hud->LevelObjective();
  // Ends the animation and every line still typing or waiting to hide.
  gameObject()->SetActive(false);
}

// Nothing here clears the flag again, so a controller ends its cutscene once.
void CutSceneController::SkipCutScene() {
  // The button and the animation's last event may both come: one ending is enough.
  if (isCutSceneSkiped) return;
  isCutSceneSkiped = true;
  if (GameObject* skip = skipBtn.Get()) skip->SetActive(false);
  PlaySound(kClickEffect);
  SetDialogAnimatorEnabled(false);
  // The objective opens about 0.2 seconds after the skip: 0.1 for this delay and 0.1 for
  // kSecondHide.
  StartCoroutine(HideCutSceneDialog(kSkipHideDelay));
}

// The parameter reads backwards: it is passed straight to SetActive.
void CutSceneController::HideAndShowOtherControls(bool isHiding) {
  for (const Ref<GameObject>& o : otherControls)
    if (GameObject* g = o.Get()) g->SetActive(isHiding);
}

// The ReadOnly entries go through const accessors, so outside code can watch the progress but not
// change it.
KAGE_REGISTER(CutSceneController, Behaviour) {
  t.Field("mHUD", &CutSceneController::mHUD)
      .Field("cutScenes", &CutSceneController::cutScenes)
      .Field("otherControls", &CutSceneController::otherControls)
      .Field("cutSceneDialog", &CutSceneController::cutSceneDialog)
      .Field("skipBtn", &CutSceneController::skipBtn)
      .Field("cutSceneTxt", &CutSceneController::cutSceneTxt)
      .ReadOnly("currentTextID", &CutSceneController::currentTextIDValue)
      .ReadOnly("letterDelay", &CutSceneController::letterDelaySeconds)
      .ReadOnly("isCutSceneSkiped", &CutSceneController::cutSceneSkipped)
      .ReadOnly("cutSceneTexts", &CutSceneController::texts)
      .Method("showNextCutSceneText", &CutSceneController::showNextCutSceneText)
      .Method("ShowCutSceneDialog", &CutSceneController::ShowCutSceneDialog)
      .Method("SkipCutScene", &CutSceneController::SkipCutScene)
      .Method("HideAndShowOtherControls", &CutSceneController::HideAndShowOtherControls);
}

}  // namespace kage

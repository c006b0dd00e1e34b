#include "game/frontend/cut_scene_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"

namespace kage {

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

bool CutSceneController::HasCutScene(int level) const {
  return level >= 0 && level < static_cast<int>(cutScenes.size()) && cutScenes[level];
}

Routine CutSceneController::StartCutScene() {
  co_await WaitForSeconds{2.0f};
  if (HasCutScene(GameConstants::currentLevel)) {
    // Playback (music, skip button, the level's animation, typed lines) is not
    // built yet; until it is, such a level goes on like one without a
    // cutscene so it never stays stuck here.
    Log::Info("CutSceneController: cutscene playback comes later; level {} goes straight to its objective",
              GameConstants::currentLevel);
  }
  HideAndShowOtherControls(true);
  if (HUD* hud = mHUD.Get()) hud->LevelObjective();
}

void CutSceneController::HideAndShowOtherControls(bool isHiding) {
  for (const Ref<GameObject>& o : otherControls)
    if (GameObject* g = o.Get()) g->SetActive(isHiding);
}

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
      .Method("HideAndShowOtherControls", &CutSceneController::HideAndShowOtherControls);
}

}  // namespace kage

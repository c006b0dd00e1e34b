#pragma once
// A level's opening cutscene: a few seconds after the scene starts it either
// plays the level's cutscene or, for a level without one, gives the player the
// controls and opens the objective panel. The cutscene itself is an animation
// on this object (one state per level, chosen by the bools "isLevel0".."isLevel9")
// that flies a camera and calls showNextCutSceneText and, last, SkipCutScene.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class GameObject;
class HUD;
class Text;

class CutSceneController : public Behaviour {
 public:
  static constexpr int kLevels = 10;
  static constexpr int kLinesPerLevel = 4;

  CutSceneController();

  // Scene references. Found by the tag "HUD" at start when left empty.
  Ref<HUD> mHUD;
  // Entry i is set when level i has an opening cutscene; only presence counts.
  std::vector<Ref<GameObject>> cutScenes;
  // Play controls hidden while a cutscene runs.
  std::vector<Ref<GameObject>> otherControls;
  Ref<GameObject> cutSceneDialog;
  Ref<GameObject> skipBtn;
  Ref<Text> cutSceneTxt;

  void Start() override;
  Routine StartCutScene();
  // Animation event: types the next line of the level into the bubble and
  // hides the bubble hideDelay seconds later.
  void showNextCutSceneText(float hideDelay);
  void ShowCutSceneDialog(float hideDelay);
  Routine HideCutSceneDialog(float delay);
  Routine StartTextAnimation(std::string str);
  // The skip button, and the animation's last event: ends the cutscene.
  void SkipCutScene();
  // True shows every object of otherControls, false hides them.
  void HideAndShowOtherControls(bool isHiding);

  // Whether an opening cutscene is playing now. The story camera waits for its
  // end: a pause and resume during the cutscene must not start it early.
  static bool Playing();

  int currentTextIDValue() const { return currentTextID; }
  float letterDelaySeconds() const { return letterDelay.seconds; }
  bool cutSceneSkipped() const { return isCutSceneSkiped; }
  const std::vector<std::vector<std::string>>& texts() const { return cutSceneTexts; }

 private:
  bool HasCutScene(int level) const;
  const std::string& Line(int level, int id) const;
  void SetDialogAnimatorEnabled(bool enabled);
  void PlaySound(int id);

  static inline Ref<CutSceneController> playing_;

  int currentTextID = 0;
  // Built once and reused for every letter.
  const WaitForSeconds letterDelay{0.05f};
  bool isCutSceneSkiped = false;
  // Row = level, column = line number; empty cells hold "".
  std::vector<std::vector<std::string>> cutSceneTexts;
};

}  // namespace kage

#pragma once
// The in-play story camera. Once the player has dismissed the objective it
// runs its own animation once (a camera path calling showText with line
// numbers and, last, BackToPlay), typing the lines into the HUD's story box.
// Its object carries the tag "CutSceneCamera", by which the HUD's skip finds it.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class HUD;

class CutSceneText : public Behaviour {
 public:
  CutSceneText();

  void Start() override;
  void Update() override;

  // Animation event: types line `id` of the level (or challenge) into the story box.
  void showText(int id);
  Routine StartTextAnimation(std::string str);
  // The HUD's skip and the animation's last event: gives play back.
  void BackToPlay();

  // Whether a story view owns the screen now: the opening cutscene, or this
  // camera's run from its start until BackToPlay.
  static bool OwnsView();

  bool animationStarted() const { return isAnimationStarted; }
  HUD* hud() const { return mHUD.Get(); }

  // Whether a story camera runs now (started, play not yet given back).
  static bool Rolling();

 private:
  Ref<HUD> mHUD;
  bool isAnimationStarted = false;
  static inline Ref<CutSceneText> running_;
};

}  // namespace kage

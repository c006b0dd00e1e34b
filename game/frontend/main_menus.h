#pragma once
// The main menu: the main panel, the level selection with its lock covers,
// the rate-us button and the exits into the level through "Loading".
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"

namespace kage {

class GameObject;
class SoundManager;
class Transform;

class MainMenus : public Behaviour {
 public:
  MainMenus();

  Ref<GameObject> mainMenu;
  Ref<GameObject> levelSelectionMenu;
  Ref<GameObject> rateUsBtn;
  // Child i is the button of story level i; its child 0 is the lock cover.
  Ref<Transform> levels;
  // Asks "Quit?" before the game closes; none: quit at once.
  Ref<GameObject> quitConfirm;
  Ref<SoundManager> mSoundManager;

  void Start() override;
  void Update() override;

  void BackKeyPressed();
  void PlayGame();
  // A negative or locked index keeps currentLevel.
  void PlayLevel(int selectLevel);
  void MoreGames();
  void PrivacyPolicy();
  void RateUs();
  void ExistGame();
  // The confirm panel's buttons.
  void ConfirmQuit();
  void CancelQuit();

 private:
  void Click();
  static void SetActive(const Ref<GameObject>& o, bool active);
  static bool IsActive(const Ref<GameObject>& o);
  // Asks the ad scheduler for its next interstitial.
  void RequestInterstitial();
};

}  // namespace kage

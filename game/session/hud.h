#pragma once
// The level's heads-up display. The flow half (hud_flow.cpp) carries a level
// from its objective through play to the end panels and performs the exits;
// the controls half (hud_controls.cpp) keeps the on-screen controls in step
// with the hero.
//
// Layout it relies on: child 0 of the HUD object is the controls group,
// child 1 the panel container (its child k is the panel of GP_Menus k),
// child 2 the story box.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class Button;
class GameObject;
class HeroCtrl;
class Minimap;
class Slider;
class SoundManager;
class Text;
class TouchPad;
class TouchStick;

// The panel that is up; value k is child k of the panel container.
enum class GP_Menus : std::int32_t {
  GamePlayHUD = -1,
  LevelCompleted = 0,
  LevelFaided = 1,
  LevelPaused = 2,
  LevelObjective = 3,
  RateUs = 4,
  Challenge = 8,
};

class HUD : public Behaviour {
 public:
  static constexpr int kControlsGroupChild = 0;
  static constexpr int kPanelContainerChild = 1;
  static constexpr int kStoryBoxChild = 2;
  // HideAllDialogs covers panels 0..7; the challenge panel (8) stays.
  static constexpr int kDialogPanels = 8;

  HUD();

  // Scene references.
  Ref<Button> nextLevelBtn;
  Ref<Text> objectiveTxt;
  Ref<Text> completedTxt;  // the completed panel's line
  Ref<Text> cutSceneTxt;
  GP_Menus currentMeue = GP_Menus::LevelObjective;
  // Found at start by the tag "SoundManager"; other behaviours borrow it.
  Ref<SoundManager> mSoundManager;

  // Controls (hud_controls.cpp). The hero reads the stick, the camera the pad.
  Ref<TouchStick> leftStick;
  Ref<TouchPad> touchPad;
  Ref<Button> showCamBtn;
  Ref<Button> weaponSwitchBtn;
  Ref<Button> selectWeaponBtn;
  Ref<Button> healthRefillerBtn;
  Ref<Button> climbBtn;
  Ref<Button> kickBtn, punchBtn, throwBtn;
  // Each counter sits in its own group object (its parent).
  Ref<Text> arrowCounter, surrikenCounter;
  // Child 1 carries the health bar slider.
  Ref<GameObject> playerProfile;
  bool isClimbBtnVisible = false;
  std::vector<std::string> mapCamBtnSprites;  // 0 while the map shows, 1 while hidden
  std::vector<std::string> weaponSprites;     // bare hands, sword, bow
  std::vector<std::string> movesSprites;      // sword 1, sword 2, bow shot, kick, punch
  Ref<Minimap> mMap;

  void Start() override;
  void Update() override;

  // Flow operations (panel buttons, the back key, the polls, the cutscene).
  void LevelObjective();
  void HideLevelObjective();
  void PauseLevel();
  void ResumeLevel();
  void Back();
  void LevelFailed();
  void LevelComplete();
  Routine showLevelEndDelay();
  void HideAllDialogs();
  void ShowRateUs();
  void HideRateUs();
  void RateUs();

  // Exits: each goes through the loading scene.
  void RestartLevel();
  void NextLevel();
  void LevelSelection();
  void Home();
  void AcceptChallenge();
  void RejectChallenge();

  // Controls half.
  void setPlayerStatus();
  void setPlayerController(GameObject* pPlayer);
  void weaponSelected();
  void HideControls();
  void showWeaponSwitchButton();
  void HideWeaponSwitchButton();
  void showHealPackButton();
  void UseHealthPack();
  bool healthPackOffered() const;  // its button is up
  void showWarnningForUser(const std::string& pText);
  void changeMapCameraStatus();
  Routine HideMap(float delay);
  Routine HideMapCamFromHUD();
  // Start the two routines above (scene events reach them by name).
  void StartHideMap(float delay);
  void StartHideMapCamFromHUD();
  void SkikCutScene();
  SoundManager* getSoundManager() const;
  HeroCtrl* playerController() const;

  bool levelFailedHandled() const { return isLevelFailed; }
  bool levelCompletedHandled() const { return isLevelCompleted; }
  bool mapCamVisible() const { return isMapCamVisible; }
  bool warnningDisplayed() const { return isWarnningDisplayed; }
  Slider* healthBar() const;
  // The play controls; they stay hidden while a story camera owns the view.
  void SetControlsVisible(bool visible);
  // The hero's object (the controller's GameObject), null until found.
  GameObject* hero() const;

 private:
  GameObject* Child(int index) const;
  GameObject* ControlsGroup() const { return Child(kControlsGroupChild); }
  GameObject* PanelContainer() const { return Child(kPanelContainerChild); }
  GameObject* Panel(int index) const;
  void SetPanelActive(int index, bool active);
  bool PanelActive(int index) const;

  void SyncMouseCapture();
  void PlaySound(int id);
  void PlayMusic(int id);

  // The hero: the controller on the object named "Ninja" (tagged "Player").
  bool FindHero();
  void SetHeroKinematic(bool kinematic);
  bool HeroKinematic() const;
  void SwitchHeroBehaviourOff();
  // Asks the ad scheduler for its next interstitial.
  void RequestInterstitial();
  // Per-frame refresh of the climb button, counters and health bar.
  void RefreshControls();
  // The group object a counter sits in (its parent).
  static GameObject* CounterGroup(const Text* counter);
  Routine ResetButtonAnimation(Ref<Button> button);
  Routine StartTextAnimation(std::string pText);

  // Restart, next level and the menu exits leave a challenge for the story
  // level that offered it.
  static void LeaveChallenge();
  void LoadLoadingScene();

  Ref<HeroCtrl> mPlayerConroller;
  Ref<Slider> playerHealthBar;  // from playerProfile when the hero is found
  bool isLevelFailed = false;
  bool isLevelCompleted = false;
  bool isMapCamVisible = true;
  bool isWarnningDisplayed = false;
  bool kinematicBeforePause = false;  // a climbing hero's body stays kinematic through a pause
};

}  // namespace kage

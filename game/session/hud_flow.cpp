// Flow half of the heads-up display: objective, pause, the two endings with
// their slow motion, unlocks, the rate-us prompt and the exits.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/open_url.h"
#include "engine/platform/window.h"
#include "engine/ui/button.h"
#include "engine/ui/minimap.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_pad.h"
#include "engine/ui/touch_stick.h"
#include "engine/ui/ui_overlay.h"
#include "game/ads/ads_manager.h"
#include "game/audio/sound_manager.h"
#include "game/frontend/cut_scene_text.h"
#include "game/hero/hero_ctrl.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "game/settings/settings_panel.h"

namespace kage {
namespace {

using G = GameConstants;

// The enum value doubles as the panel's child index. GamePlayHUD is -1, which Panel turns into
// null, so switching that "panel" does nothing.
constexpr int Menu(GP_Menus m) { return static_cast<int>(m); }

// Effect and music indices of the sound manager.
constexpr int kClickEffect = 0;
constexpr int kPlayMusic = 1;
constexpr int kFailMusic = 2;
constexpr int kSuccessMusic = 3;
constexpr int kDialogMusic = 4;

constexpr float kEndSlowMotion = 0.5f;
constexpr float kEndPanelDelay = 1.0f;  // game time, so 2 s real at half speed
constexpr float kEndTail = 0.5f;

// The story level that offers each challenge.
int StoryLevelOfChallenge(int challenge, int fallback) {
  // The reverse of the switch in AcceptChallenge; a new challenge needs its pair of numbers in
  // both places.
  switch (challenge) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 7;
    default: return fallback;
  }
}

// What the completed panel says finishing this level opened.
const char* CompletedLine(bool challenge, int level) {
  if (challenge) return "Well done. Challenge complete.";
  // Tested before the next line, so a level that meets both conditions reports the end of the
  // story and not another challenge.
  if (level >= G::kFinalChallengeLevel) return "Well done. You have finished the story.";
  if (level + 1 >= G::Total_Levels_In_Game) return "Well done. The final challenge awaits.";
  return "Well done. The next level is open.";
}

}  // namespace

HUD::HUD() = default;

// The session values are static and outlive the scene, so each level has to clear what the last
// one left behind.
void HUD::Start() {
  // A LevelFailed left from the previous attempt would otherwise end the new level soon after the
  // hero is found.
  G::currentGameState = GameState::GamePlay;
  G::isShieldVisible = false;
  // The endings slow the game down, and only showLevelEndDelay sets the speed back; this covers a
  // level that is left before it gets there.
  Time::timeScale = 1.0f;
  currentMeue = GP_Menus::LevelObjective;
  if (GameObject* o = GameObject::FindWithTag("SoundManager")) mSoundManager = o->GetComponent<SoundManager>();
  isLevelFailed = false;
  isLevelCompleted = false;
  G::EnemyDiedByArrowCounter = 0;
  G::EnemyDiedCounter = 0;
  G::EnemyDiedBySurrikenCounter = 0;
}

// Other code reports an ending or an objective by setting currentGameState; this poll notices it
// and runs the matching flow. The overlay, the back key and the mouse are handled first, so they
// work even while there is no hero.
void HUD::Update() {
  // The aim ring and the guards' edge arrows do not draw over a story view.
  UiOverlay::SetHidden(CutSceneText::OwnsView());
  // BackPressed is true only in the frame the key goes down: once per press.
  if (Input::BackPressed() && !SettingsPanel::OwnsBackKey()) Back();
  SyncMouseCapture();
  // Without a hero no ending or objective is acted on. The frame that finds him only sets up his
  // display; the polls begin with the next one.
  if (!hero()) {
    if (FindHero()) setPlayerStatus();
    return;
  }
  RefreshControls();

  const GameState state = G::currentGameState;
  // The panel comes up only after showLevelEndDelay has waited, so the panel test alone would
  // start the ending again in every frame until then. The flag is set on the first pass and closes
  // that gap.
  if (state == GameState::LevelFailed && !PanelActive(Menu(GP_Menus::LevelFaided)) && !isLevelFailed) {
    isLevelFailed = true;
    SetHeroKinematic(true);
    SwitchHeroBehaviourOff();
    LevelFailed();
    return;
  }
  if (state == GameState::LevelCompleted && !PanelActive(Menu(GP_Menus::LevelCompleted)) && !isLevelCompleted) {
    isLevelCompleted = true;
    // Stops the hero before the ending starts, so that neither physics nor his controller moves
    // him behind the panel.
    SetHeroKinematic(true);
    SwitchHeroBehaviourOff();
    LevelComplete();
    return;
  }
  // A goal ring brings the objective back in the middle of play this way.
  if (state == GameState::LevelObjective && !PanelActive(Menu(GP_Menus::LevelObjective))) LevelObjective();
}

// One key both pauses and resumes. After an ending it does nothing, so the way on is through the
// panel's buttons.
void HUD::Back() {
  switch (G::currentGameState) {
    case GameState::LevelObjective: HideLevelObjective(); break;
    case GameState::LevelPaused: ResumeLevel(); break;
    case GameState::GamePlay: PauseLevel(); break;
    case GameState::LevelCompleted:
    case GameState::LevelFailed: break;
  }
}

// Called by the poll in Update as well as directly. Setting the state here makes a direct call
// count as an objective for Back and the mouse too. The time scale is left as it is.
void HUD::LevelObjective() {
  PlayMusic(kDialogMusic);
  SetControlsVisible(false);
  G::currentGameState = GameState::LevelObjective;
  currentMeue = GP_Menus::LevelObjective;
  if (Text* t = objectiveTxt.Get()) t->SetText(G::ObjectiveText());
  if (GameObject* c = PanelContainer()) c->SetActive(true);
  SetPanelActive(Menu(GP_Menus::LevelObjective), true);
}

void HUD::HideLevelObjective() {
  ResumeLevel();
  // Toggles the map rather than setting it. The map starts out visible, so the first dismissal
  // hides it, and one in the middle of the level shows it again if nothing else switched it in
  // between.
  changeMapCameraStatus();
}

// Pausing is a matter of state: the hero's body is held and the controls go, but Time::timeScale
// is not changed, so game-time waits keep running.
void HUD::PauseLevel() {
  RequestInterstitial();
  PlaySound(kClickEffect);
  PlayMusic(kDialogMusic);
  SetControlsVisible(false);
  G::currentGameState = GameState::LevelPaused;
  currentMeue = GP_Menus::LevelPaused;
  // Has to be read before the next line overwrites it; otherwise the resume would leave every hero
  // kinematic.
  kinematicBeforePause = HeroKinematic();
  SetHeroKinematic(true);
  if (GameObject* c = PanelContainer()) c->SetActive(true);
  SetPanelActive(Menu(GP_Menus::LevelPaused), true);
}

// Closes the objective as well as the pause, which is why it hides whatever currentMeue names and
// not one fixed panel.
void HUD::ResumeLevel() {
  PlaySound(kClickEffect);
  PlayMusic(kPlayMusic);
  HideAllDialogs();
  if (GameObject* c = PanelContainer()) c->SetActive(false);
  // Needs the old currentMeue, so it comes before the reset to GamePlayHUD. It also reaches a
  // panel above 7, which HideAllDialogs leaves alone.
  SetPanelActive(Menu(currentMeue), false);
  G::currentGameState = GameState::GamePlay;
  currentMeue = GP_Menus::GamePlayHUD;
  SetControlsVisible(true);
  // Back as it was before the pause: a hanging or swimming hero is moved by hand, not by physics.
  SetHeroKinematic(kinematicBeforePause);
  // Cleared so that the value serves one pause only and cannot leak into a later resume.
  kinematicBeforePause = false;
}

void HUD::HideAllDialogs() {
  // A container with fewer than eight children is fine: Panel returns null for the rest.
  for (int k = 0; k < kDialogPanels; ++k) SetPanelActive(k, false);
}

// Update calls this once per level, guarded by isLevelFailed; calling it again would start a
// second end routine. currentMeue tells that routine which panel to raise.
void HUD::LevelFailed() {
  RequestInterstitial();
  Time::timeScale = kEndSlowMotion;
  SetControlsVisible(false);
  G::currentGameState = GameState::LevelFailed;
  currentMeue = GP_Menus::LevelFaided;
  StartCoroutine(showLevelEndDelay());
}

void HUD::LevelComplete() {
  RequestInterstitial();
  Time::timeScale = kEndSlowMotion;
  // A challenge leaves the unlocks and the next-level button alone, since currentLevel is not a
  // story level then.
  if (!G::isDungeonModeActivated) {
    // Replaying an earlier level never lowers or rewrites the progress.
    if (G::currentLevel + 1 < G::Total_Levels_In_Game && G::unlockedLevel <= G::currentLevel) {
      // Finishing level 3 with unlockedLevel at 3 stores 4; with unlockedLevel already at 6
      // nothing is written.
      G::unlockedLevel = G::currentLevel + 1;
      KeyValueStore& store = KeyValueStore::Default();
      store.SetInt(G::kUnlockedLevelKey, G::unlockedLevel);
      store.Save();
    }
    // The last story level leads on to the final challenge, which ends the game.
    if (G::currentLevel >= G::kFinalChallengeLevel)
      if (Button* b = nextLevelBtn.Get()) b->SetInteractable(false);
  }
  if (Text* t = completedTxt.Get()) t->SetText(CompletedLine(G::isDungeonModeActivated, G::currentLevel));
  SetControlsVisible(false);
  G::currentGameState = GameState::LevelCompleted;
  currentMeue = GP_Menus::LevelCompleted;
  StartCoroutine(showLevelEndDelay());
}

// Shared by both endings: waits out the slow motion, raises the panel named by currentMeue, then
// returns to normal speed and plays the matching music.
Routine HUD::showLevelEndDelay() {
  co_await WaitForSeconds{kEndPanelDelay};
  if (GameObject* c = PanelContainer()) c->SetActive(true);
  // Must come before the next line, because it would hide the end panel too; it clears a dialog
  // that was still open when the level ended.
  HideAllDialogs();
  SetPanelActive(Menu(currentMeue), true);
  Time::timeScale = 1.0f;
  // On story levels 2, 4 and 6 a stored 0, or no stored value, for kRateUsKey brings up the
  // prompt; on 3 or in a challenge it does not appear.
  if (currentMeue == GP_Menus::LevelCompleted) {
    PlayMusic(kSuccessMusic);
    // After even story levels above 0, until the player has rated once.
    if (!G::isDungeonModeActivated && G::currentLevel > 0 && G::currentLevel % 2 == 0 &&
        KeyValueStore::Default().GetInt(G::kRateUsKey, 0) == 0)
      ShowRateUs();
  } else if (currentMeue == GP_Menus::LevelFaided) {
    PlayMusic(kFailMusic);
  }
  co_await WaitForSeconds{kEndTail};
}

// Leaves currentMeue alone: the prompt comes on top of the completed panel, which is still there
// when HideRateUs takes the prompt away.
void HUD::ShowRateUs() { SetPanelActive(Menu(GP_Menus::RateUs), true); }

void HUD::HideRateUs() {
  PlaySound(kClickEffect);
  SetPanelActive(Menu(GP_Menus::RateUs), false);
}

void HUD::RateUs() {
  PlaySound(kClickEffect);
  KeyValueStore& store = KeyValueStore::Default();
  // Stored before the link opens, so the press itself counts as having rated, whatever the player
  // does on the page.
  store.SetInt(G::kRateUsKey, 1);
  store.Save();
  OpenUrl(G::Rate_Us_URL);
}

// Does nothing outside a challenge, so the exits call it without asking. Challenge 1 belongs to
// story level 4: currentLevel goes from the challenge's 0 back to 4.
void HUD::LeaveChallenge() {
  if (!G::isDungeonModeActivated) return;
  G::isDungeonModeActivated = false;
  G::currentLevel = StoryLevelOfChallenge(G::currentDungeonLevel, G::currentLevel);
}

// Restarting out of a challenge therefore loads the story level that offered it, not the challenge
// again.
void HUD::RestartLevel() {
  LeaveChallenge();
  LoadLoadingScene();
}

void HUD::NextLevel() {
  // Must run before the increment: from challenge 2 it restores level 7 and the player goes on to
  // 8. The other way round, the restore would wipe out the step.
  LeaveChallenge();
  G::currentLevel += 1;
  LoadLoadingScene();
}

// Leaving a challenge for the menu must not carry the challenge flag into the
// next story level, so both menu exits drop it like a restart does.
void HUD::LevelSelection() {
  LeaveChallenge();
  G::currentScene = G::MAIN_SCREEN;
  LoadLoadingScene();
}

void HUD::Home() {
  LeaveChallenge();
  // The one difference from LevelSelection, which leaves this flag as it was.
  G::isLevelSelectionMenu = true;
  G::currentScene = G::MAIN_SCREEN;
  LoadLoadingScene();
}

void HUD::AcceptChallenge() {
  PlaySound(kClickEffect);
  G::isDungeonModeActivated = true;
  // Reads the story level before it is set to 0 below. Only the challenge number is kept, and
  // LeaveChallenge works the story level out from it.
  switch (G::currentLevel) {
    case 1: G::currentDungeonLevel = 0; break;
    case 4: G::currentDungeonLevel = 1; break;
    case 7: G::currentDungeonLevel = 2; break;
    default: break;  // keeps the previous challenge
  }
  G::currentLevel = 0;
  LoadLoadingScene();
}

void HUD::RejectChallenge() {
  PlaySound(kClickEffect);
  // Hidden by its own index, since HideAllDialogs stops before panel 8.
  SetPanelActive(Menu(GP_Menus::Challenge), false);
}

// Callers set level, mode and scene first; those statics survive the change of scene, while this
// object's own fields are not meant to carry anything over.
void HUD::LoadLoadingScene() {
  if (World* w = World::Current()) w->sceneManager().LoadScene(G::LOADING_SCREEN);
}

// --- Seams into later parts of the game.

void HUD::RequestInterstitial() {
  // Asked for at a pause and at both endings; without an ads manager the flow simply goes on.
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitialAdsInCounter();
}

// --- Scene helpers.

GameObject* HUD::hero() const {
  HeroCtrl* h = playerController();
  return h ? h->gameObject() : nullptr;
}

// An object without the hero controller is not the hero yet: keep looking.
bool HUD::FindHero() {
  // The name wins over the tag. The tag is tried only when no object has the name, not when the
  // named one lacks a HeroCtrl.
  GameObject* o = GameObject::Find("Ninja");
  if (!o) o = GameObject::FindWithTag("Player");
  mPlayerConroller = o ? o->GetComponent<HeroCtrl>() : nullptr;
  return mPlayerConroller != nullptr;
}

void HUD::SwitchHeroBehaviourOff() {
  if (HeroCtrl* h = playerController()) h->SetEnabled(false);
}

// No hero or no body counts as not kinematic, so a pause then stores false.
bool HUD::HeroKinematic() const {
  GameObject* h = hero();
  Rigidbody* body = h ? h->GetComponent<Rigidbody>() : nullptr;
  return body && body->isKinematic();
}

void HUD::SetHeroKinematic(bool kinematic) {
  if (GameObject* h = hero())
    if (Rigidbody* body = h->GetComponent<Rigidbody>()) body->SetKinematic(kinematic);
}

GameObject* HUD::Child(int index) const {
  Transform* t = gameObject()->transform();
  if (index < 0 || index >= t->childCount()) return nullptr;
  return t->GetChild(index)->gameObject();
}

// Null when the container is missing or has no such child, which makes the two helpers below
// harmless for any index.
GameObject* HUD::Panel(int index) const {
  GameObject* c = PanelContainer();
  if (!c || index < 0 || index >= c->transform()->childCount()) return nullptr;
  return c->transform()->GetChild(index)->gameObject();
}

void HUD::SetPanelActive(int index, bool active) {
  if (GameObject* p = Panel(index)) p->SetActive(active);
}

// Looks at the panel's own flag and not at its container's. A panel left active inside a hidden
// container would still count as up and block the next objective in Update, so ResumeLevel
// switches off both.
bool HUD::PanelActive(int index) const {
  GameObject* p = Panel(index);
  return p && p->activeSelf();
}

void HUD::SetControlsVisible(bool visible) {
  // Hiding always goes through, but showing is refused while a cutscene rolls; whoever ends the
  // cutscene has to ask again.
  if (GameObject* g = ControlsGroup()) g->SetActive(visible && !CutSceneText::Rolling());
}

void HUD::SyncMouseCapture() {
  // Desktop: the mouse looks around in play and points at buttons everywhere
  // else: panels, and the skip of a cutscene or story camera (they hide the controls).
  Window* w = Window::Current();
  if (!w) return;
  const GameObject* controls = ControlsGroup();
  // Both parts are needed: the state is still GamePlay during a story view, and only the hidden
  // controls tell that the mouse must be free.
  const bool look = G::currentGameState == GameState::GamePlay && controls && controls->activeInHierarchy();
  // Touches the window only on a change, as this runs every frame.
  if (w->mouseCaptured() != look) w->SetMouseCaptured(look);
}

void HUD::PlaySound(int id) {
  if (SoundManager* s = mSoundManager.Get()) s->PlaySound(id);
}

void HUD::PlayMusic(int id) {
  if (SoundManager* s = mSoundManager.Get()) s->PlayMusic(id);
}

// The strings are the names scene events and tools look up, so they stay fixed even if a member is
// renamed. HideMap and HideMapCamFromHUD point at their Start versions, because a routine has to
// be handed to StartCoroutine to run.
KAGE_REGISTER(HUD, Behaviour) {
  t.Field("nextLevelBtn", &HUD::nextLevelBtn)
      .Field("completedTxt", &HUD::completedTxt)
      .Field("objectiveTxt", &HUD::objectiveTxt)
      .Field("cutSceneTxt", &HUD::cutSceneTxt)
      .Field("currentMeue", &HUD::currentMeue)
      .Field("mSoundManager", &HUD::mSoundManager)
      .Field("leftStick", &HUD::leftStick)
      .Field("touchPad", &HUD::touchPad)
      .Field("showCamBtn", &HUD::showCamBtn)
      .Field("weaponSwitchBtn", &HUD::weaponSwitchBtn)
      .Field("selectWeaponBtn", &HUD::selectWeaponBtn)
      .Field("healthRefillerBtn", &HUD::healthRefillerBtn)
      .Field("climbBtn", &HUD::climbBtn)
      .Field("kickBtn", &HUD::kickBtn)
      .Field("punchBtn", &HUD::punchBtn)
      .Field("throwBtn", &HUD::throwBtn)
      .Field("arrowCounter", &HUD::arrowCounter)
      .Field("surrikenCounter", &HUD::surrikenCounter)
      .Field("playerProfile", &HUD::playerProfile)
      .Field("isClimbBtnVisible", &HUD::isClimbBtnVisible)
      .Field("mapCamBtnSprites", &HUD::mapCamBtnSprites)
      .Field("weaponSprites", &HUD::weaponSprites)
      .Field("movesSprites", &HUD::movesSprites)
      .Field("mMap", &HUD::mMap)
      .ReadOnly("mPlayerConroller", &HUD::playerController)
      .ReadOnly("playerHealthBar", &HUD::healthBar)
      .ReadOnly("isLevelFailed", &HUD::levelFailedHandled)
      .ReadOnly("isLevelCompleted", &HUD::levelCompletedHandled)
      .ReadOnly("isMapCamVisible", &HUD::mapCamVisible)
      .ReadOnly("isWarnningDisplayed", &HUD::warnningDisplayed)
      .Method("LevelObjective", &HUD::LevelObjective)
      .Method("HideLevelObjective", &HUD::HideLevelObjective)
      .Method("PauseLevel", &HUD::PauseLevel)
      .Method("ResumeLevel", &HUD::ResumeLevel)
      .Method("Back", &HUD::Back)
      .Method("LevelFailed", &HUD::LevelFailed)
      .Method("LevelComplete", &HUD::LevelComplete)
      .Method("HideAllDialogs", &HUD::HideAllDialogs)
      .Method("RestartLevel", &HUD::RestartLevel)
      .Method("NextLevel", &HUD::NextLevel)
      .Method("LevelSelection", &HUD::LevelSelection)
      .Method("Home", &HUD::Home)
      .Method("ShowRateUs", &HUD::ShowRateUs)
      .Method("HideRateUs", &HUD::HideRateUs)
      .Method("RateUs", &HUD::RateUs)
      .Method("AcceptChallenge", &HUD::AcceptChallenge)
      .Method("RejectChallenge", &HUD::RejectChallenge)
      .Method("setPlayerStatus", &HUD::setPlayerStatus)
      .Method("setPlayerController", &HUD::setPlayerController)
      .Method("weaponSelected", &HUD::weaponSelected)
      .Method("HideControls", &HUD::HideControls)
      .Method("showWeaponSwitchButton", &HUD::showWeaponSwitchButton)
      .Method("HideWeaponSwitchButton", &HUD::HideWeaponSwitchButton)
      .Method("showHealPackButton", &HUD::showHealPackButton)
      .Method("UseHealthPack", &HUD::UseHealthPack)
      .Method("showWarnningForUser", &HUD::showWarnningForUser)
      .Method("changeMapCameraStatus", &HUD::changeMapCameraStatus)
      .Method("HideMap", &HUD::StartHideMap)
      .Method("HideMapCamFromHUD", &HUD::StartHideMapCamFromHUD)
      .Method("SkikCutScene", &HUD::SkikCutScene)
      .Method("getSoundManager", &HUD::getSoundManager);
}

}  // namespace kage

/*
 * Moves between the main panel, the level selection and the quit panel by switching their objects
 * on and off; the back key decides its step from which of them is active. Start picks the first
 * panel from session flags in GameConstants and frees the level buttons up to unlockedLevel. A
 * chosen level reaches the next scenes through currentLevel and currentScene, so both are set
 * before the loading scene is opened.
 */
#include "game/frontend/main_menus.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/open_url.h"
#include "engine/platform/runtime.h"
#include "engine/ui/button.h"
#include "game/ads/ads_manager.h"
#include "game/audio/sound_manager.h"
#include "game/session/game_constants.h"
#include "game/settings/settings_panel.h"

namespace kage {
namespace {

using G = GameConstants;

// Both indexes are 0 but go to different calls: this one to PlaySound, the next to PlayMusic.
constexpr int kClickEffect = 0;
constexpr int kMenuMusic = 0;

}  // namespace

MainMenus::MainMenus() = default;

void MainMenus::Start() {
  // The time scale is static, so a value left by an earlier scene would otherwise still hold in
  // the menu.
  Time::timeScale = 1.0f;
  if (GameObject* o = GameObject::FindWithTag("SoundManager")) mSoundManager = o->GetComponent<SoundManager>();
  SetActive(mainMenu, true);
  KeyValueStore& store = KeyValueStore::Default();
  // While this flag is unset, the level comes from the store, clamped, with the present
  // unlockedLevel as the default. Later visits use the values held in GameConstants.
  if (!G::isGamePlayVisited) {
    G::isGamePlayVisited = true;
    G::unlockedLevel = G::ClampStoredLevel(store.GetInt(G::kUnlockedLevelKey, G::unlockedLevel));
    G::currentLevel = G::unlockedLevel;
    Log::Info("CL:{}", G::unlockedLevel);
    store.Save();
    SetActive(levelSelectionMenu, false);
  } else if (G::isLevelSelectionMenu) {
    // Used up here, so the next visit opens on the main panel unless the flag is set again.
    G::isLevelSelectionMenu = false;
    SetActive(mainMenu, false);
    SetActive(levelSelectionMenu, true);
  } else {
    SetActive(levelSelectionMenu, false);
  }
  if (Transform* l = levels.Get()) {
    for (int i = 0; i < l->childCount(); ++i) {
      Transform* button = l->GetChild(i);
      // With unlockedLevel 2, buttons 0, 1 and 2 lose their cover and respond; button 3 and those
      // after it stay locked.
      const bool unlocked = i <= G::unlockedLevel;
      if (unlocked && button->childCount() > 0) button->GetChild(0)->gameObject()->SetActive(false);
      // A locked level's button does nothing: pressing it would start whichever level is current.
      if (Button* b = button->gameObject()->GetComponent<Button>()) b->interactable = unlocked;
    }
  }
  // RateUs stores this 1 but leaves the button showing; it goes at the next Start.
  if (store.GetInt(G::kRateUsKey, 0) == 1) SetActive(rateUsBtn, false);
  if (SoundManager* s = mSoundManager.Get()) s->PlayMusic(kMenuMusic);
}

void MainMenus::Update() {
  if (Input::BackPressed() && !SettingsPanel::OwnsBackKey()) BackKeyPressed();
}

void MainMenus::BackKeyPressed() {
  Click();
  // Tested before mainMenu, which stays active under the quit panel; in the other order a second
  // press would not close the panel.
  if (IsActive(quitConfirm)) {
    SetActive(quitConfirm, false);  // the back key again: stay
  } else if (IsActive(mainMenu)) {
    if (quitConfirm.Get())
      SetActive(quitConfirm, true);
    else
      ConfirmQuit();
  } else if (IsActive(levelSelectionMenu)) {
    RequestInterstitial();
    SetActive(mainMenu, true);
    SetActive(levelSelectionMenu, false);
  }
}

void MainMenus::PlayGame() {
  Click();
  SetActive(levelSelectionMenu, true);
  SetActive(mainMenu, false);
}

void MainMenus::PlayLevel(int selectLevel) {
  Click();
  // The loading scene opens even when the index is refused: with unlockedLevel 3, PlayLevel(5)
  // starts the level that was already current.
  if (selectLevel >= 0 && selectLevel <= G::unlockedLevel) G::currentLevel = selectLevel;
  G::currentScene = G::GAMEPLAY_SCREEN;
  if (World* w = World::Current()) w->sceneManager().LoadScene(G::LOADING_SCREEN);
}

void MainMenus::MoreGames() {
  Click();
  OpenUrl(G::More_Game_URL);
}

void MainMenus::PrivacyPolicy() {
  Click();
  OpenUrl(G::Game_PrivacyPolicy_URL);
}

void MainMenus::RateUs() {
  Click();
  KeyValueStore& store = KeyValueStore::Default();
  store.SetInt(G::kRateUsKey, 1);
  // Saved before the link opens, since the platform may end a game that has gone to the
  // background.
  store.Save();
  OpenUrl(G::Rate_Us_URL);
}

void MainMenus::ExistGame() { BackKeyPressed(); }  // clicks once, there

void MainMenus::ConfirmQuit() {
  if (Runtime* rt = Runtime::Current()) rt->RequestQuit();
}

void MainMenus::CancelQuit() {
  Click();
  SetActive(quitConfirm, false);
}

void MainMenus::Click() {
  if (SoundManager* s = mSoundManager.Get()) s->PlaySound(kClickEffect);
}

// An unset reference is skipped, so a scene may leave a panel out.
void MainMenus::SetActive(const Ref<GameObject>& o, bool active) {
  if (GameObject* g = o.Get()) g->SetActive(active);
}

// A missing object counts as hidden, so BackKeyPressed goes on to its next case.
bool MainMenus::IsActive(const Ref<GameObject>& o) {
  GameObject* g = o.Get();
  return g && g->activeSelf();
}

void MainMenus::RequestInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitialAdsInCounter();
}

KAGE_REGISTER(MainMenus, Behaviour) {
  t.Field("mainMenu", &MainMenus::mainMenu)
      .Field("levelSelectionMenu", &MainMenus::levelSelectionMenu)
      .Field("rateUsBtn", &MainMenus::rateUsBtn)
      .Field("levels", &MainMenus::levels)
      .Field("quitConfirm", &MainMenus::quitConfirm)
      .Method("BackKeyPressed", &MainMenus::BackKeyPressed)
      .Method("PlayGame", &MainMenus::PlayGame)
      .Method("PlayLevel", &MainMenus::PlayLevel)
      .Method("MoreGames", &MainMenus::MoreGames)
      .Method("PrivacyPolicy", &MainMenus::PrivacyPolicy)
      .Method("RateUs", &MainMenus::RateUs)
      .Method("ExistGame", &MainMenus::ExistGame)
      .Method("ConfirmQuit", &MainMenus::ConfirmQuit)
      .Method("CancelQuit", &MainMenus::CancelQuit);
}

}  // namespace kage

/*
 * Runs two ad services from one persistent component. The first instance to wake claims the static
 * reference, initializes both services, requests a banner and slot 1's interstitial from A, and
 * starts waiting for B's banner. showInterstitialAdsInCounter advances a counter and starts one
 * polling coroutine; a coroutine that runs out of checks may re-enter the rotation, so one request
 * can pass through several steps. Coroutines are started through StartStep, which keeps a failed
 * start away from the caller.
 */
#include "game/ads/ads_manager.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/platform/ad_settings.h"

namespace kage {

namespace {
AdServiceA& A() { return AdServices::A(); }
AdServiceB& B() { return AdServices::B(); }
}  // namespace

AdsManager::AdsManager() {
  SetHooks(kHookNone);
  // Member defaults such as vexaTestMode being true last only until here, and the settings' gameId
  // becomes vexaId.
  const AdSettings& s = AdSettings::Current();
  appId = s.appId;
  adUnitIdBanner = s.adUnitIdBanner;
  adUnitIdInterstitial1 = s.adUnitIdInterstitial1;
  adUnitIdInterstitial2 = s.adUnitIdInterstitial2;
  vexaId = s.gameId;
  vexaTestMode = s.testMode;
}

void AdsManager::Awake() {
  // Only the first instance runs MyStart, so the services are initialized once however many scenes
  // carry a copy.
  if (!adsInitializer) {
    adsInitializer.Reset(this);
    MyStart();
  } else if (adsInitializer.Get() != this) {
    // A later scene's copy: the first scheduler keeps its rotation.
    Destroy(gameObject());
  }
  DontDestroyOnLoad(gameObject());
}

void AdsManager::OnDestroy() {
  // A duplicate destroyed in Awake never ran MyStart, so its flag is false and it leaves the first
  // instance's registration alone.
  if (listening_) B().RemoveListener(this);
  listening_ = false;
}

// The listener goes in before B's Initialize so that a callback raised during that call is not
// missed. Only slot 1's interstitial is requested here; its step asks for slot 2's, which the
// rotation reaches two turns later.
void AdsManager::MyStart() {
  A().Initialize(appId);
  B().AddListener(this);
  listening_ = true;
  B().Initialize(vexaId, vexaTestMode);
  ShowAdmobBannerRequest();
  ShowAdmobInterstitialRequest01();
  Log::Info("Vexa Banner Ads+++++++++++");
  ShowVexaBanner();
}

// ---- banners -------------------------------------------------------------------

void AdsManager::ShowAdmobBannerRequest() {
  // At the bottom edge, between the touch stick and the touch buttons.
  bannerView = A().CreateBanner(adUnitIdBanner, AdSize::Banner, AdPosition::Bottom);
  // Loaded up front because ShowVexaBannerWhenReady falls back to this handle when B's banner is
  // not ready in time.
  A().LoadBanner(bannerView, AdRequest{});
}

void AdsManager::ShowVexaBanner() {
  B().SetBannerPosition(BannerPosition::BottomCenter);
  StartStep("ShowVexaBannerWhenReady", &AdsManager::ShowVexaBannerWhenReady);
}

Routine AdsManager::ShowVexaBannerWhenReady() {
  int attempts = 0;
  while (true) {
    if (B().IsReady(banner_vexa_ads)) {
      B().ShowBanner(banner_vexa_ads);
      co_return;
    }
    ++attempts;
    co_await WaitForSeconds{kBannerCheck};
    if (attempts >= Vexa_BannerAds_Max_Attempts) {
      A().ShowBanner(bannerView);
      co_return;
    }
  }
}

// ---- the interstitial rotation ---------------------------------------------------

void AdsManager::showInterstitialAdsInCounter() {
  const int c = currentAdCounter;
  // The counter moves on before the step starts, because a step that misses calls back here and
  // must get the next one. From 0 with nothing ready, the chain runs B's 01, A's slot 1, B's 02
  // and A's slot 2, which sets the counter back to 0 and ends it.
  currentAdCounter = c + 1;
  switch (c) {
    case 0:
      return StartStep("ShowVexaAdWhenReady01", &AdsManager::ShowVexaAdWhenReady01);
    case 1:
      return StartStep("ShowAdmobInterstitialAds01WhenReady", &AdsManager::ShowAdmobInterstitialAds01WhenReady);
    case 2:
      return StartStep("ShowVexaAdWhenReady02", &AdsManager::ShowVexaAdWhenReady02);
    // Takes 3 and also any stray value, since the counter is a registered field: 7 becomes 8 above
    // and then 0 here.
    default:
      currentAdCounter = 0;
      return StartStep("ShowAdmobInterstitialAds02WhenReady", &AdsManager::ShowAdmobInterstitialAds02WhenReady);
  }
}

void AdsManager::StartStep(const char* name, Routine (AdsManager::*step)()) {
  // Routines die with their object's deactivation: an inactive one cannot hold a step.
  if (!gameObject()->activeInHierarchy()) {
    Log::Error("AdsManager: {} not started: the scheduler's object is inactive", name);
    return;
  }
  try {
    // Both making the Routine and starting it are inside the try. An exception thrown after the
    // routine has suspended does not pass through here.
    StartCoroutine((this->*step)());
  } catch (const std::exception& e) {
    Log::Error("AdsManager: {} not started: {}", name, e.what());
  }
}

void AdsManager::ShowVexaAds01() { StartStep("ShowVexaAdWhenReady01", &AdsManager::ShowVexaAdWhenReady01); }
void AdsManager::ShowVexaAds02() { StartStep("ShowVexaAdWhenReady02", &AdsManager::ShowVexaAdWhenReady02); }
void AdsManager::ShowAdmobInterstitialAds01() {
  StartStep("ShowAdmobInterstitialAds01WhenReady", &AdsManager::ShowAdmobInterstitialAds01WhenReady);
}
void AdsManager::ShowAdmobInterstitialAds02() {
  StartStep("ShowAdmobInterstitialAds02WhenReady", &AdsManager::ShowAdmobInterstitialAds02WhenReady);
}

Routine AdsManager::ShowVexaAdWhenReady01() { return ShowVexaAdWhenReady(non_rewarded_vexa_ads); }
Routine AdsManager::ShowVexaAdWhenReady02() { return ShowVexaAdWhenReady(my_non_rewarded_vexa_ads); }

// The placement is taken by value so that the coroutine owns the text across its pauses.
Routine AdsManager::ShowVexaAdWhenReady(std::string placement) {
  vexaAdsAttemptCounter = 0;
  bool shown = false;
  // At most 20 checks 0.1 seconds apart, about 2 seconds in all. An ad found ready on the third
  // check is shown after two pauses, with the counter at 2.
  while (vexaAdsAttemptCounter < VexaAds_Max_Attempts) {
    if (B().IsReady(placement)) {
      B().Show(placement);
      shown = true;
      break;
    }
    ++vexaAdsAttemptCounter;
    co_await WaitForSeconds{kInterstitialCheck};
  }
  if (!shown) showInterstitialAdsInCounter();
  vexaAdsAttemptCounter = 0;
}

Routine AdsManager::ShowAdmobInterstitialAds01WhenReady() { return ShowAdmobInterstitialWhenReady(1); }
Routine AdsManager::ShowAdmobInterstitialAds02WhenReady() { return ShowAdmobInterstitialWhenReady(2); }

Routine AdsManager::ShowAdmobInterstitialWhenReady(int slot) {
  // The fields, not copies: each request replaces a slot's handle.
  const InterstitialHandle& ad = slot == 1 ? interstitial1 : interstitial2;
  admobAdsAttemptCounter = 0;
  // The attempt test comes first, so after the 20th pause the loop ends without asking IsLoaded
  // again. The counter then stands at 20, which is read below as a miss.
  while (admobAdsAttemptCounter < AdmobAds_Max_Attempts && !A().IsLoaded(ad)) {
    ++admobAdsAttemptCounter;
    co_await WaitForSeconds{kInterstitialCheck};
  }
  // Each slot's step asks for the other slot's next ad.
  if (slot == 1)
    ShowAdmobInterstitialRequest02();
  else
    ShowAdmobInterstitialRequest01();
  if (admobAdsAttemptCounter < AdmobAds_Max_Attempts)
    A().ShowInterstitial(ad);
  else if (slot == 1)
    showInterstitialAdsInCounter();  // slot 2, the rotation's last step, drops its turn instead
  admobAdsAttemptCounter = 0;
}

InterstitialHandle AdsManager::RequestInterstitial(const std::string& adUnitId) {
  const InterstitialHandle ad = A().CreateInterstitial(adUnitId);
  A().LoadInterstitial(ad, AdRequest{});
  return ad;
}

void AdsManager::ShowAdmobInterstitialRequest01() { interstitial1 = RequestInterstitial(adUnitIdInterstitial1); }
void AdsManager::ShowAdmobInterstitialRequest02() { interstitial2 = RequestInterstitial(adUnitIdInterstitial2); }

// ---- rewarded video and service B's callbacks ------------------------------------

bool AdsManager::CheckVexaRewardedVideoAvailable() { return B().IsReady(rewarded_vexa_ads); }

void AdsManager::ShowVexaRewardedAd(Behaviour* referClass) {
  // Stored before Show, so a finish callback raised during that call would still clear it.
  myRefClass.Reset(referClass);
  B().Show(rewarded_vexa_ads);
}

// Nothing waits on these: the steps ask for readiness themselves.
void AdsManager::OnVexaAdsReady(const std::string&) {}
void AdsManager::OnVexaAdsDidError(const std::string&) {}
void AdsManager::OnVexaAdsDidStart(const std::string&) {}

void AdsManager::OnVexaAdsDidFinish(const std::string& placementId, ShowResult showResult) {
  if (placementId == rewarded_vexa_ads && showResult == ShowResult::Failed)
    Log::Warning("The ad did not finish due to an error.");
  myRefClass.Reset();
}

KAGE_REGISTER(AdsManager, Behaviour) {
  // The strings are the names the registry sees, so renaming a member need not change them.
  // Handles go out as read-only numbers through the id getters.
  t.Field("appId", &AdsManager::appId)
      .Field("adUnitIdBanner", &AdsManager::adUnitIdBanner)
      .Field("adUnitIdInterstitial1", &AdsManager::adUnitIdInterstitial1)
      .Field("adUnitIdInterstitial2", &AdsManager::adUnitIdInterstitial2)
      .Field("vexaId", &AdsManager::vexaId)
      .Field("vexaTestMode", &AdsManager::vexaTestMode)
      .Field("non_rewarded_vexa_ads", &AdsManager::non_rewarded_vexa_ads)
      .Field("my_non_rewarded_vexa_ads", &AdsManager::my_non_rewarded_vexa_ads)
      .Field("rewarded_vexa_ads", &AdsManager::rewarded_vexa_ads)
      .Field("banner_vexa_ads", &AdsManager::banner_vexa_ads)
      .ReadOnly("bannerView", &AdsManager::bannerViewId)
      .ReadOnly("interstitial1", &AdsManager::interstitial1Id)
      .ReadOnly("interstitial2", &AdsManager::interstitial2Id)
      .Field("currentAdCounter", &AdsManager::currentAdCounter)
      .Field("vexaAdsAttemptCounter", &AdsManager::vexaAdsAttemptCounter)
      .Field("admobAdsAttemptCounter", &AdsManager::admobAdsAttemptCounter)
      .Field("myRefClass", &AdsManager::myRefClass)
      .Constant("VexaAds_Max_Attempts", &AdsManager::VexaAds_Max_Attempts)
      .Constant("AdmobAds_Max_Attempts", &AdsManager::AdmobAds_Max_Attempts)
      .Constant("Vexa_BannerAds_Max_Attempts", &AdsManager::Vexa_BannerAds_Max_Attempts)
      .Method("showInterstitialAdsInCounter", &AdsManager::showInterstitialAdsInCounter)
      .Method("ShowVexaAds01", &AdsManager::ShowVexaAds01)
      .Method("ShowVexaAds02", &AdsManager::ShowVexaAds02)
      .Method("ShowAdmobInterstitialAds01", &AdsManager::ShowAdmobInterstitialAds01)
      .Method("ShowAdmobInterstitialAds02", &AdsManager::ShowAdmobInterstitialAds02)
      .Method("ShowVexaBanner", &AdsManager::ShowVexaBanner)
      .Method("CheckVexaRewardedVideoAvailable", &AdsManager::CheckVexaRewardedVideoAvailable)
      .Method("ShowVexaRewardedAd", &AdsManager::ShowVexaRewardedAd);
}

}  // namespace kage

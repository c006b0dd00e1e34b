#pragma once
// The game's one ad scheduler, alive from boot to the end of the process.
// It puts up a banner (service B's, else service A's) and, whenever a caller
// asks, shows an interstitial by walking a fixed rotation of four steps over
// the two services; each step waits a bounded time for its ad and falls
// through to the next step when it is not ready.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/platform/ad_services.h"

namespace kage {

class AdsManager : public Behaviour, public AdListenerB {
 public:
  static constexpr int VexaAds_Max_Attempts = 20;
  static constexpr int AdmobAds_Max_Attempts = 20;
  static constexpr int Vexa_BannerAds_Max_Attempts = 20;
  // Pauses between readiness checks, in game time.
  static constexpr float kInterstitialCheck = 0.1f;
  static constexpr float kBannerCheck = 0.5f;

  static inline Ref<AdsManager> adsInitializer;
  static AdsManager* Instance() { return adsInitializer.Get(); }

  AdsManager();

  // Identifiers: taken from the ad settings file when the scheduler is made.
  std::string appId;
  std::string adUnitIdBanner;
  std::string adUnitIdInterstitial1;
  std::string adUnitIdInterstitial2;
  std::string vexaId;
  bool vexaTestMode = true;
  std::string non_rewarded_vexa_ads = "video";
  std::string my_non_rewarded_vexa_ads = "video";
  std::string rewarded_vexa_ads = "rewardedVideo";
  std::string banner_vexa_ads = "bannerPlacement";

  BannerHandle bannerView;
  InterstitialHandle interstitial1;
  InterstitialHandle interstitial2;
  int currentAdCounter = 0;
  int vexaAdsAttemptCounter = 0;
  int admobAdsAttemptCounter = 0;
  Ref<Behaviour> myRefClass;

  void Awake() override;
  void OnDestroy() override;

  void MyStart();
  void showInterstitialAdsInCounter();
  void ShowVexaAds01();
  void ShowVexaAds02();
  void ShowAdmobInterstitialAds01();
  void ShowAdmobInterstitialAds02();
  void ShowVexaBanner();
  void ShowAdmobBannerRequest();
  void ShowAdmobInterstitialRequest01();
  void ShowAdmobInterstitialRequest02();
  bool CheckVexaRewardedVideoAvailable();
  void ShowVexaRewardedAd(Behaviour* referClass);

  void OnVexaAdsReady(const std::string& placementId);
  void OnVexaAdsDidError(const std::string& message);
  void OnVexaAdsDidStart(const std::string& placementId);
  void OnVexaAdsDidFinish(const std::string& placementId, ShowResult showResult);

  // Service B's listener, forwarded to the callbacks above.
  void OnAdsReady(const std::string& placementId) override { OnVexaAdsReady(placementId); }
  void OnAdsDidError(const std::string& message) override { OnVexaAdsDidError(message); }
  void OnAdsDidStart(const std::string& placementId) override { OnVexaAdsDidStart(placementId); }
  void OnAdsDidFinish(const std::string& placementId, ShowResult result) override {
    OnVexaAdsDidFinish(placementId, result);
  }

  // Handle numbers, for the automation driver.
  int bannerViewId() const { return static_cast<int>(bannerView.id); }
  int interstitial1Id() const { return static_cast<int>(interstitial1.id); }
  int interstitial2Id() const { return static_cast<int>(interstitial2.id); }

 private:
  Routine ShowVexaBannerWhenReady();
  Routine ShowVexaAdWhenReady01();
  Routine ShowVexaAdWhenReady02();
  Routine ShowVexaAdWhenReady(std::string placement);
  Routine ShowAdmobInterstitialAds01WhenReady();
  Routine ShowAdmobInterstitialAds02WhenReady();
  Routine ShowAdmobInterstitialWhenReady(int slot);
  // Starts one step; a failure is logged and swallowed, never the caller's.
  void StartStep(const char* name, Routine (AdsManager::*step)());
  InterstitialHandle RequestInterstitial(const std::string& adUnitId);

  bool listening_ = false;
};

}  // namespace kage

#pragma once
// A local stand-in for both ad services. Whether an ad ever becomes ready,
// how long that takes (in game time, from a load or the init) and how shows
// end come from AdSettings. A shown ad goes to the presenter (the window's
// overlay), which closes it when the player does; with no presenter
// (headless, tests) it ends at once, inside the call.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/ad_services.h"
#include "engine/platform/ad_settings.h"

namespace kage {

// What is on screen: a full-screen ad or a banner.
struct ShownAd {
  std::string service;  // "A" or "B"
  std::string id;       // ad unit or placement
  bool bottom = true;   // banners: which edge
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Puts the full-screen ad up; AdSimulation::Closed() is called when it goes.
  virtual void Present(const ShownAd& ad) = 0;
};

class AdSimulation : public AdServiceA, public AdServiceB {
 public:
  static AdSimulation& Get();

  // New settings; forgets every ad, listener and shown banner.
  void Configure(const AdSettings& settings);
  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
  // Tells listeners of placements that became ready since the last call.
  void Tick();
  // The presenter's full-screen ad has been closed by the player.
  void Closed();
  bool showing() const { return showing_.has_value(); }
  // The banner on screen, if any (a service A banner shows once it has loaded).
  std::optional<ShownAd> banner();

  // Service A
  void Initialize(const std::string& appId) override;
  BannerHandle CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  void LoadBanner(BannerHandle banner, const AdRequest& request) override;
  void ShowBanner(BannerHandle banner) override;
  InterstitialHandle CreateInterstitial(const std::string& adUnitId) override;
  void LoadInterstitial(InterstitialHandle ad, const AdRequest& request) override;
  bool IsLoaded(InterstitialHandle ad) override;
  void ShowInterstitial(InterstitialHandle ad) override;

  // Service B
  void AddListener(AdListenerB* listener) override;
  void RemoveListener(AdListenerB* listener) override;
  void Initialize(const std::string& gameId, bool testMode) override;
  void SetBannerPosition(BannerPosition position) override;
  bool IsReady(const std::string& placementId) override;
  void Show(const std::string& placementId) override;
  void ShowBanner(const std::string& placementId) override;

 private:
  struct UnitAd {  // a service A banner or interstitial
    std::string unit;
    double loadedAt = -1.0;  // game time it is loaded by; < 0 while never requested
    bool bottom = true;
    bool used = false;  // an interstitial is good for one show
  };
  struct Placement {
    double readyAt = 0.0;
    bool announced = false;
  };

  bool Due(double at, const AdFill& fill) const;
  bool Loaded(const UnitAd& ad) const;
  UnitAd* FindInterstitial(InterstitialHandle ad);
  Placement& PlacementFor(const std::string& id);
  void Start(ShownAd ad);
  void FinishB(const std::string& placementId, ShowResult result);

  AdSettings settings_;
  AdPresenter* presenter_ = nullptr;
  uint32_t nextHandle_ = 1;
  bool aReady_ = false;
  bool bReady_ = false;
  double bInitAt_ = 0.0;
  bool bannerBottom_ = true;
  std::map<uint32_t, UnitAd> banners_;
  std::map<uint32_t, UnitAd> interstitials_;
  std::map<std::string, Placement> placements_;
  std::vector<AdListenerB*> listeners_;
  std::optional<ShownAd> showing_;
  std::optional<uint32_t> bannerA_;  // asked to show, shown once loaded
  std::optional<ShownAd> bannerB_;
};

}  // namespace kage

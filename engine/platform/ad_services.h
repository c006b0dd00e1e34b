#pragma once
// The two ad services the game talks to. Service A serves a banner and
// interstitials per ad unit; service B serves placements (videos, a banner)
// and reports through a listener. Only a local simulation backs them for now
// (ad_simulation.h); a real SDK binding would implement these and nothing else.
#include <cstdint>
#include <string>

namespace kage {

// ---- service A ---------------------------------------------------------------

enum class AdSize : uint8_t { Banner };  // the standard 320x50 banner
enum class AdPosition : uint8_t { Top, Bottom };

// Targeting and extras of one load; the game only ever sends an empty one.
struct AdRequest {};

// Handles name one banner or interstitial of service A; 0 is "none".
struct BannerHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};
struct InterstitialHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class AdServiceA {
 public:
  virtual ~AdServiceA() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual BannerHandle CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual void LoadBanner(BannerHandle banner, const AdRequest& request) = 0;
  virtual void ShowBanner(BannerHandle banner) = 0;
  virtual InterstitialHandle CreateInterstitial(const std::string& adUnitId) = 0;
  virtual void LoadInterstitial(InterstitialHandle ad, const AdRequest& request) = 0;
  virtual bool IsLoaded(InterstitialHandle ad) = 0;
  virtual void ShowInterstitial(InterstitialHandle ad) = 0;
};

// ---- service B ---------------------------------------------------------------

enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };
enum class BannerPosition : uint8_t { TopCenter, BottomCenter };

class AdListenerB {
 public:
  virtual ~AdListenerB() = default;
  virtual void OnAdsReady(const std::string& placementId) = 0;
  virtual void OnAdsDidError(const std::string& message) = 0;
  virtual void OnAdsDidStart(const std::string& placementId) = 0;
  virtual void OnAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class AdServiceB {
 public:
  virtual ~AdServiceB() = default;
  // The listener must be removed before it goes away.
  virtual void AddListener(AdListenerB* listener) = 0;
  virtual void RemoveListener(AdListenerB* listener) = 0;
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual bool IsReady(const std::string& placementId) = 0;
  virtual void Show(const std::string& placementId) = 0;
  virtual void ShowBanner(const std::string& placementId) = 0;
};

// The services of this process: the simulation unless a binding is installed.
class AdServices {
 public:
  static AdServiceA& A();
  static AdServiceB& B();
};

}  // namespace kage

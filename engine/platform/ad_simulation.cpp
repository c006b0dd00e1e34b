/*
 * Plays both ad services in memory, with a clock in place of a network. Loads and inits store a
 * due time, and readiness is worked out from it when asked. Full-screen ads of both services pass
 * through Start to the presenter and end in Closed(), sharing showing_ so that one is up at a
 * time. For service B the outcome then goes to the listeners, and Tick tells them when a placement
 * becomes ready.
 */
#include "engine/platform/ad_simulation.h"

#include "engine/core/time.h"
#include "engine/platform/ad_trace.h"

namespace kage {

namespace {
const char* Name(ShowResult r) {
  switch (r) {
    case ShowResult::Failed:
      return "Failed";
    case ShowResult::Skipped:
      return "Skipped";
    case ShowResult::Finished:
      return "Finished";
  }
  return "?";
}
const char* Answer(bool b) { return b ? "true" : "false"; }
// Game time, so delays do not run down while an ad card holds the time scale at 0.
double Now() { return Time::timeAsDouble; }
}  // namespace

AdSimulation& AdSimulation::Get() {
  static AdSimulation simulation;
  return simulation;
}

AdServiceA& AdServices::A() { return AdSimulation::Get(); }
AdServiceB& AdServices::B() { return AdSimulation::Get(); }

void AdSimulation::Configure(const AdSettings& settings) {
  // The assignment below resets every member, but the overlay may have registered already, so its
  // pointer is carried across.
  AdPresenter* presenter = presenter_;
  *this = AdSimulation();
  settings_ = settings;
  presenter_ = presenter;
}

// A negative time means not requested yet. A load at second 10 with a delay of 2 is due from 12
// on; with fill off nothing is ever due.
bool AdSimulation::Due(double at, const AdFill& fill) const { return fill.fill && at >= 0.0 && Now() >= at; }

bool AdSimulation::Loaded(const UnitAd& ad) const {
  // A load made before Initialize still counts, but its ad reports loaded only after that call.
  return aReady_ && !ad.used && ad.loadedAt >= 0.0 && Due(ad.loadedAt, settings_.a);
}

// ---- service A ---------------------------------------------------------------

void AdSimulation::Initialize(const std::string& appId) {
  aReady_ = true;
  AdTrace::Record("A", "init", appId);
}

BannerHandle AdSimulation::CreateBanner(const std::string& adUnitId, AdSize, AdPosition position) {
  // Banners and interstitials draw from one counter, so no two handles share an id.
  const uint32_t id = nextHandle_++;
  // -1.0 marks the banner as not loaded, which Due rejects.
  banners_[id] = UnitAd{adUnitId, -1.0, position == AdPosition::Bottom, false};
  AdTrace::Record("A", "banner-create", adUnitId, position == AdPosition::Bottom ? "bottom" : "top");
  return {id};
}

void AdSimulation::LoadBanner(BannerHandle banner, const AdRequest&) {
  auto it = banners_.find(banner.id);
  // Loading again restarts the delay, so a banner on screen disappears until the new time is
  // reached.
  if (it != banners_.end()) it->second.loadedAt = Now() + settings_.a.readyDelay;
  AdTrace::Record("A", "banner-load", it != banners_.end() ? it->second.unit : "",
                  it != banners_.end() ? "" : "no banner");
}

void AdSimulation::ShowBanner(BannerHandle banner) {
  auto it = banners_.find(banner.id);
  if (it == banners_.end()) return AdTrace::Record("A", "banner-show", "", "no banner");
  // Remembered even if it is not loaded yet; banner() starts returning it once it is due.
  bannerA_ = banner.id;
  AdTrace::Record("A", "banner-show", it->second.unit, Loaded(it->second) ? "shown" : "when loaded");
}

InterstitialHandle AdSimulation::CreateInterstitial(const std::string& adUnitId) {
  const uint32_t id = nextHandle_++;
  interstitials_[id] = UnitAd{adUnitId};
  AdTrace::Record("A", "interstitial-create", adUnitId);
  return {id};
}

AdSimulation::UnitAd* AdSimulation::FindInterstitial(InterstitialHandle ad) {
  auto it = interstitials_.find(ad.id);
  return it == interstitials_.end() ? nullptr : &it->second;
}

void AdSimulation::LoadInterstitial(InterstitialHandle ad, const AdRequest&) {
  UnitAd* found = FindInterstitial(ad);
  if (found) found->loadedAt = Now() + settings_.a.readyDelay;
  AdTrace::Record("A", "interstitial-load", found ? found->unit : "", found ? "" : "no interstitial");
}

bool AdSimulation::IsLoaded(InterstitialHandle ad) {
  UnitAd* found = FindInterstitial(ad);
  const bool loaded = found && Loaded(*found);
  AdTrace::Record("A", "is-loaded", found ? found->unit : "", Answer(loaded));
  return loaded;
}

void AdSimulation::ShowInterstitial(InterstitialHandle ad) {
  UnitAd* found = FindInterstitial(ad);
  const std::string unit = found ? found->unit : "";
  if (!found || !Loaded(*found)) return AdTrace::Record("A", "interstitial-show", unit, "not loaded");
  // A handle is spent by its first accepted show, even one that then fails. Loading does not clear
  // the mark, so another ad needs a new CreateInterstitial.
  found->used = true;
  if (settings_.aShowFails || showing_) return AdTrace::Record("A", "interstitial-show", unit, "failed");
  AdTrace::Record("A", "interstitial-show", unit, "shown");
  Start({"A", unit});
}

// ---- service B ---------------------------------------------------------------

void AdSimulation::AddListener(AdListenerB* listener) {
  // The pointer is not owned. A listener added twice is called twice, and one RemoveListener takes
  // out both entries.
  listeners_.push_back(listener);
  AdTrace::Record("B", "listener", "", "added");
}

void AdSimulation::RemoveListener(AdListenerB* listener) { std::erase(listeners_, listener); }

void AdSimulation::Initialize(const std::string& gameId, bool testMode) {
  bReady_ = true;
  // A placement first named after this call takes this as its ready time.
  bInitAt_ = Now() + settings_.b.readyDelay;
  AdTrace::Record("B", "init", gameId, testMode ? "test" : "live");
}

void AdSimulation::SetBannerPosition(BannerPosition position) {
  bannerBottom_ = position == BannerPosition::BottomCenter;
  AdTrace::Record("B", "banner-position", "", bannerBottom_ ? "bottom-center" : "top-center");
}

AdSimulation::Placement& AdSimulation::PlacementFor(const std::string& id) {
  auto [it, added] = placements_.try_emplace(id);
  // Only a new entry gets the init time; an existing one keeps the time set by its last show.
  if (added) it->second.readyAt = bInitAt_;
  return it->second;
}

bool AdSimulation::IsReady(const std::string& placementId) {
  const bool ready = bReady_ && Due(PlacementFor(placementId).readyAt, settings_.b);
  AdTrace::Record("B", "is-ready", placementId, Answer(ready));
  return ready;
}

void AdSimulation::Show(const std::string& placementId) {
  Placement& p = PlacementFor(placementId);
  if (!bReady_ || !Due(p.readyAt, settings_.b) || showing_) {
    AdTrace::Record("B", "show", placementId, "not ready");
    // Loops over a copy, because a callback may add or remove listeners and invalidate iterators
    // of the original.
    for (AdListenerB* l : std::vector(listeners_)) l->OnAdsDidError("placement " + placementId + " is not ready");
    // A refused show reports twice: an error first, then a finish with Failed.
    return FinishB(placementId, ShowResult::Failed);
  }
  // The next ad of this placement takes as long again to arrive.
  p.readyAt = Now() + settings_.b.readyDelay;
  // Lets Tick announce the placement again when its next ad is due.
  p.announced = false;
  AdTrace::Record("B", "show", placementId, "shown");
  for (AdListenerB* l : std::vector(listeners_)) l->OnAdsDidStart(placementId);
  // A configured failure never reaches the presenter: listeners get a start and at once a failed
  // finish.
  if (settings_.bFinish == ShowResult::Failed) return FinishB(placementId, ShowResult::Failed);
  Start({"B", placementId});
}

void AdSimulation::ShowBanner(const std::string& placementId) {
  const bool ready = bReady_ && Due(PlacementFor(placementId).readyAt, settings_.b);
  // Unlike service A, a request made too early is not remembered and must be repeated. The
  // position is copied now, so a later SetBannerPosition does not move this banner.
  if (ready) bannerB_ = ShownAd{"B", placementId, bannerBottom_};
  AdTrace::Record("B", "banner-show", placementId, ready ? "shown" : "not ready");
}

void AdSimulation::FinishB(const std::string& placementId, ShowResult result) {
  AdTrace::Record("B", "finish", placementId, Name(result));
  for (AdListenerB* l : std::vector(listeners_)) l->OnAdsDidFinish(placementId, result);
}

// ---- showing -------------------------------------------------------------------

void AdSimulation::Start(ShownAd ad) {
  // Set before presenting, since Closed() does nothing without it. With no presenter the ad ends
  // inside this call, so OnAdsDidFinish arrives before Show returns.
  showing_ = std::move(ad);
  if (presenter_)
    presenter_->Present(*showing_);
  else
    Closed();
}

void AdSimulation::Closed() {
  if (!showing_) return;
  const ShownAd ad = std::move(*showing_);
  // Cleared before FinishB, so that a listener can show the next ad from OnAdsDidFinish without
  // being refused. The ad was moved to a local first because its id is still needed.
  showing_.reset();
  AdTrace::Record(ad.service, "closed", ad.id);
  if (ad.service == "B") FinishB(ad.id, settings_.bFinish);
}

void AdSimulation::Tick() {
  if (!bReady_) return;
  // Covers only placements already named in some call, so one never asked about is not announced.
  for (auto& [id, p] : placements_) {
    if (p.announced || !Due(p.readyAt, settings_.b)) continue;
    // Set before the callbacks: a listener may call Show from OnAdsReady, which clears the mark
    // for the next ad, and setting it afterwards would lose that announcement.
    p.announced = true;
    AdTrace::Record("B", "ready", id);
    for (AdListenerB* l : std::vector(listeners_)) l->OnAdsReady(id);
  }
}

std::optional<ShownAd> AdSimulation::banner() {
  // Service B's banner takes precedence over service A's once shown.
  if (bannerB_) return bannerB_;
  if (!bannerA_) return std::nullopt;
  auto it = banners_.find(*bannerA_);
  // Checked on each call, so a banner shown before its load was due appears by itself later.
  if (it == banners_.end() || !Loaded(it->second)) return std::nullopt;
  return ShownAd{"A", it->second.unit, it->second.bottom};
}

}  // namespace kage

#pragma once
// What the ad services are told (identifiers) and how the local simulation
// behaves, read from a settings file (assets/settings/ads.json, or --ads).
#include <filesystem>
#include <string>

#include "engine/platform/ad_services.h"

namespace kage {

// How one simulated service fills its requests.
struct AdFill {
  bool fill = true;         // does an ad ever become ready
  float readyDelay = 0.0f;  // seconds of game time from a load (A) or init (B) until ready
};

struct AdSettings {
  // Service A
  std::string appId;
  std::string adUnitIdBanner;
  std::string adUnitIdInterstitial1;
  std::string adUnitIdInterstitial2;
  AdFill a;
  bool aShowFails = false;  // every interstitial show fails
  // Service B
  std::string gameId;
  bool testMode = true;
  AdFill b;
  ShowResult bFinish = ShowResult::Finished;  // how every shown placement ends

  // Parses settings text (JSON, comments allowed). Keys left out keep their
  // defaults; anything unknown or of the wrong kind fails the whole text.
  static bool Parse(const std::string& text, AdSettings& out, std::string& error);
  static bool LoadFile(const std::filesystem::path& file, AdSettings& out, std::string& error);

  // The settings of this process (defaults until Install).
  static const AdSettings& Current();
  static void Install(const AdSettings& settings);
};

// Loads `given` (the --ads file; empty for none), else `shipped`; a file that
// cannot be used is named in a warning and the next choice is taken, down to
// the built-in defaults. Installs the result in the settings and the simulation.
void ConfigureAds(const std::filesystem::path& given, const std::filesystem::path& shipped);

}  // namespace kage

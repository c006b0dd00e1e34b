/*
 * Reads the ad settings strictly and installs them. Each known key maps to a Reader, a closure
 * that checks one JSON value and writes it to one field; ReadSection applies these to a section of
 * the document. ConfigureAds picks the file and gives the result to both the process-wide settings
 * and AdSimulation, which holds its own copy.
 */
#include "engine/platform/ad_settings.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/ad_simulation.h"

namespace kage {

namespace {

using json = nlohmann::json;
using Reader = std::function<bool(const json&, std::string&)>;

// A readiness delay past this is a typing slip, not a slow network.
constexpr double kMaxReadyDelay = 600.0;

// The closure keeps a reference, so the target must outlive the Reader.
Reader Text(std::string& target) {
  return [&target](const json& v, std::string& error) {
    // The comma operator stores the message and then returns false; the other checks here use the
    // same form.
    if (!v.is_string()) return error = "not a text", false;
    target = v.get<std::string>();
    return true;
  };
}

Reader Flag(bool& target) {
  return [&target](const json& v, std::string& error) {
    if (!v.is_boolean()) return error = "not true or false", false;
    target = v.get<bool>();
    return true;
  };
}

Reader Delay(float& target) {
  return [&target](const json& v, std::string& error) {
    // The type test comes first because get<double>() throws on a value that is not a number.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 || v.get<double>() > kMaxReadyDelay)
      return error = "not a number of seconds from 0 to 600", false;
    target = v.get<float>();
    return true;
  };
}

Reader Result(ShowResult& target) {
  return [&target](const json& v, std::string& error) {
    static const std::map<std::string, ShowResult> kNames = {
        {"Failed", ShowResult::Failed}, {"Skipped", ShowResult::Skipped}, {"Finished", ShowResult::Finished}};
    // A value that is not a string goes straight to end(), as get<std::string>() would throw.
    // Names match by exact case, so "failed" is refused.
    const auto it = v.is_string() ? kNames.find(v.get<std::string>()) : kNames.end();
    if (it == kNames.end()) return error = "not one of \"Failed\", \"Skipped\", \"Finished\"", false;
    target = it->second;
    return true;
  };
}

bool ReadSection(const json& doc, const char* name, const std::map<std::string, Reader>& keys, std::string& error) {
  const auto it = doc.find(name);
  // A missing section is fine and leaves its defaults.
  if (it == doc.end()) return true;
  if (!it->is_object()) return error = std::string("\"") + name + "\" is not an object", false;
  for (const auto& [key, value] : it->items()) {
    const auto reader = keys.find(key);
    if (reader == keys.end()) return error = std::string("\"") + name + "." + key + "\" is not a setting", false;
    std::string why;
    // Puts the full key before the reader's reason: a readyDelay of -1 in serviceB gives
    // "serviceB.readyDelay": not a number of seconds from 0 to 600.
    if (!reader->second(value, why)) return error = std::string("\"") + name + "." + key + "\": " + why, false;
  }
  return true;
}

// Built on first use, so it does not depend on the order of static initialization.
AdSettings& Installed() {
  static AdSettings settings;
  return settings;
}

}  // namespace

bool AdSettings::Parse(const std::string& text, AdSettings& out, std::string& error) {
  // With exceptions off, malformed text yields a discarded value, tested next.
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded()) return error = "not valid JSON", false;
  if (!doc.is_object()) return error = "not a JSON object", false;
  for (const auto& [key, value] : doc.items())
    if (key != "serviceA" && key != "serviceB") return error = "\"" + key + "\" is not a setting", false;
  // Everything is read into a scratch copy, so a failure halfway leaves out untouched.
  // ConfigureAds relies on this to fall back to clean defaults.
  AdSettings s;
  const std::map<std::string, Reader> a = {
      {"appId", Text(s.appId)},
      {"adUnitIdBanner", Text(s.adUnitIdBanner)},
      {"adUnitIdInterstitial1", Text(s.adUnitIdInterstitial1)},
      {"adUnitIdInterstitial2", Text(s.adUnitIdInterstitial2)},
      {"fill", Flag(s.a.fill)},
      {"readyDelay", Delay(s.a.readyDelay)},
      {"showFails", Flag(s.aShowFails)},
  };
  const std::map<std::string, Reader> b = {
      {"gameId", Text(s.gameId)},    {"testMode", Flag(s.testMode)},
      {"fill", Flag(s.b.fill)},      {"readyDelay", Delay(s.b.readyDelay)},
      {"finish", Result(s.bFinish)},
  };
  // Stops at the first failing section, whose message is the one reported.
  if (!ReadSection(doc, "serviceA", a, error) || !ReadSection(doc, "serviceB", b, error)) return false;
  out = std::move(s);
  return true;
}

bool AdSettings::LoadFile(const std::filesystem::path& file, AdSettings& out, std::string& error) {
  std::error_code ec;
  // On some platforms a folder opens as a stream without error, so it is ruled out first. The
  // error_code overload keeps the test from throwing.
  if (std::filesystem::is_directory(file, ec)) return error = "a folder, not a file", false;
  std::ifstream in(file);
  if (!in) return error = "cannot be read", false;
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), out, error);
}

const AdSettings& AdSettings::Current() { return Installed(); }

void AdSettings::Install(const AdSettings& settings) { Installed() = settings; }

void ConfigureAds(const std::filesystem::path& given, const std::filesystem::path& shipped) {
  AdSettings settings;
  std::string error;
  bool loaded = false;
  if (!given.empty()) {
    loaded = AdSettings::LoadFile(given, settings, error);
    if (!loaded) Log::Warning("Ad settings \"{}\": {}; using \"{}\" instead", given.string(), error, shipped.string());
  }
  // The shipped file is read only if the given one was absent or failed. If this fails too,
  // settings still holds its defaults.
  if (!loaded && !AdSettings::LoadFile(shipped, settings, error))
    Log::Warning("Ad settings \"{}\": {}; using the built-in defaults", shipped.string(), error);
  AdSettings::Install(settings);
  // Configure resets the simulation, so handles and listeners from before this call are gone.
  AdSimulation::Get().Configure(settings);
}

}  // namespace kage

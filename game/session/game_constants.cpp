/*
 * Chooses the texts for the level in play, brings a stored level into range and overlays the
 * address settings from a JSON file. The mode flag selects the story or dungeon table, and At
 * turns an index outside it into an empty text. LoadSettings judges each key separately and writes
 * a value only once it has passed its check, so one bad entry does not undo the others. A copy of
 * the initial values, taken during static initialisation, lets ResetForTests put the shared
 * members back.
 */
#include "game/session/game_constants.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

#include "engine/core/log.h"

namespace kage {
namespace {

// The text getters return references, so the empty answer must be an object that outlives the
// call.
const std::string kEmpty;

// Copy of every member as the class set it at load. This file includes the
// class, so its inline members are initialised before this copy is taken;
// keeping one copy means the initial values are written only once.
struct Initial {
  std::string privacyUrl = GameConstants::Game_PrivacyPolicy_URL;
  std::string packageName = GameConstants::Game_Package_Name;
  std::string moreGameUrl = GameConstants::More_Game_URL;
  std::string rateUsUrl = GameConstants::Rate_Us_URL;
  bool isLevelSelectionMenu = GameConstants::isLevelSelectionMenu;
  bool isDungeonModeActivated = GameConstants::isDungeonModeActivated;
  int currentDungeonLevel = GameConstants::currentDungeonLevel;
  bool isShieldVisible = GameConstants::isShieldVisible;
  bool isGamePlayVisited = GameConstants::isGamePlayVisited;
  int currentLevel = GameConstants::currentLevel;
  int unlockedLevel = GameConstants::unlockedLevel;
  int enemyDiedCounter = GameConstants::EnemyDiedCounter;
  int enemyDiedByArrowCounter = GameConstants::EnemyDiedByArrowCounter;
  int enemyDiedBySurrikenCounter = GameConstants::EnemyDiedBySurrikenCounter;
  std::string currentScene = GameConstants::currentScene;
  GameState currentGameState = GameConstants::currentGameState;
  decltype(GameConstants::dungeonTxts) dungeonTxts = GameConstants::dungeonTxts;
  decltype(GameConstants::objectiveTexts) objectiveTexts = GameConstants::objectiveTexts;
  decltype(GameConstants::cutSceneTexts) cutSceneTexts = GameConstants::cutSceneTexts;
  decltype(GameConstants::cutSceneDungeonTexts) cutSceneDungeonTexts =
      GameConstants::cutSceneDungeonTexts;
};

// Constant, so play and LoadSettings alter only the live members and a reset can be repeated.
const Initial kInitial;

template <typename Table>
const std::string& At(const Table& table, int index) {
  // With the three dungeon texts, index 2 gives the last one, while 3 and -1 give the empty text.
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return kEmpty;
  return table[static_cast<size_t>(index)];
}

bool IsWebAddress(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, 8)) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  size_t schemeEnd = 0;
  if (lower.starts_with("https://")) {
    schemeEnd = 8;
  } else if (lower.starts_with("http://")) {
    schemeEnd = 7;
  } else {
    return false;
  }
  if (url.size() <= schemeEnd) return false;
  // The address goes to the system opener as one argument; keep it to printable text.
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, a byte above 0x7f would be negative and count as a control character
    // without this cast. Spaces, control characters and DEL are refused; UTF-8 bytes above 0x7f
    // pass.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

bool IsPackageName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    // isalnum is undefined for negative values other than EOF, hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
  });
}

}  // namespace

const std::string& GameConstants::ObjectiveText() {
  if (isDungeonModeActivated) return At(dungeonTxts, currentDungeonLevel);
  return At(objectiveTexts, currentLevel);
}

const std::string& GameConstants::CutSceneText(int lineNumber) {
  if (isDungeonModeActivated) return At(cutSceneDungeonTexts, lineNumber);
  // The row is checked here because At guards only the column.
  if (currentLevel < 0 || static_cast<size_t>(currentLevel) >= cutSceneTexts.size()) return kEmpty;
  return At(cutSceneTexts[static_cast<size_t>(currentLevel)], lineNumber);
}

int GameConstants::ClampStoredLevel(int stored) {
  // With 9 story levels the range is 0 to 8: a stored 12 becomes 8, -1 becomes 0, and 8 stays
  // without a warning.
  const int clamped = std::clamp(stored, 0, Total_Levels_In_Game - 1);
  if (clamped != stored) {
    Log::Warning("Stored {} is {}, outside 0..{}; using {}", kUnlockedLevelKey, stored,
                 Total_Levels_In_Game - 1, clamped);
  }
  return clamped;
}

void GameConstants::LoadSettings(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form does not throw; a path whose status cannot be read gives false and is
  // treated as missing, without a warning.
  if (!std::filesystem::exists(file, ec)) return;

  std::ifstream in(file);
  if (!in) {
    Log::Warning("Address settings {}: cannot be read; keeping defaults", file.string());
    return;
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the next test
  // catches.
  const auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false,
                                         /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Warning("Address settings {}: not a JSON object; keeping defaults", file.string());
    return;
  }

  bool rateUsGiven = false;
  bool packageChanged = false;
  for (const auto& [key, value] : doc.items()) {
    // Points at the member the key names, which also supplies the kept value quoted in the
    // warnings.
    std::string* target = nullptr;
    bool isUrl = true;
    if (key == "Game_PrivacyPolicy_URL") {
      target = &Game_PrivacyPolicy_URL;
    } else if (key == "Game_Package_Name") {
      target = &Game_Package_Name;
      isUrl = false;
    } else if (key == "More_Game_URL") {
      target = &More_Game_URL;
    } else if (key == "Rate_Us_URL") {
      target = &Rate_Us_URL;
    } else {
      Log::Warning("Address settings {}: unknown key \"{}\" ignored", file.string(), key);
      continue;
    }
    if (!value.is_string()) {
      Log::Warning("Address settings {}: \"{}\" is not a text; keeping \"{}\"", file.string(),
                   key, *target);
      continue;
    }
    // The type test above has to come first, because get_ref throws when the value is not a
    // string.
    const auto& text = value.get_ref<const std::string&>();
    if (isUrl ? !IsWebAddress(text) : !IsPackageName(text)) {
      Log::Warning("Address settings {}: \"{}\" refuses \"{}\" ({}); keeping \"{}\"",
                   file.string(), key, text,
                   isUrl ? "only http or https addresses" : "not a package name", *target);
      continue;
    }
    *target = text;
    // Set only after the value is accepted. If the file's Rate_Us_URL is refused but its package
    // name is taken, the store page is still rebuilt from the new package.
    if (target == &Rate_Us_URL) rateUsGiven = true;
    if (target == &Game_Package_Name) packageChanged = true;
  }
  // The store page follows the package unless the file names it outright.
  if (packageChanged && !rateUsGiven) Rate_Us_URL = kStoreUrlPrefix + Game_Package_Name;
}

// A new mutable member needs both a field in Initial and a line here, or its value carries over
// from one test to the next.
void GameConstants::ResetForTests() {
  const Initial& i = kInitial;
  Game_PrivacyPolicy_URL = i.privacyUrl;
  Game_Package_Name = i.packageName;
  More_Game_URL = i.moreGameUrl;
  Rate_Us_URL = i.rateUsUrl;
  isLevelSelectionMenu = i.isLevelSelectionMenu;
  isDungeonModeActivated = i.isDungeonModeActivated;
  currentDungeonLevel = i.currentDungeonLevel;
  isShieldVisible = i.isShieldVisible;
  isGamePlayVisited = i.isGamePlayVisited;
  currentLevel = i.currentLevel;
  unlockedLevel = i.unlockedLevel;
  EnemyDiedCounter = i.enemyDiedCounter;
  EnemyDiedByArrowCounter = i.enemyDiedByArrowCounter;
  EnemyDiedBySurrikenCounter = i.enemyDiedBySurrikenCounter;
  currentScene = i.currentScene;
  currentGameState = i.currentGameState;
  dungeonTxts = i.dungeonTxts;
  objectiveTexts = i.objectiveTexts;
  cutSceneTexts = i.cutSceneTexts;
  cutSceneDungeonTexts = i.cutSceneDungeonTexts;
}

}  // namespace kage

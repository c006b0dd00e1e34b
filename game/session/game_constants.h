#pragma once
// Session state shared by every scene for the life of the process, plus the
// fixed names, limits and level texts. Behaviours read and write it directly.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kage {

// State of the level in play; kept as a 32-bit integer so stored and
// reported values stay stable.
enum class GameState : std::int32_t {
  GamePlay = 0,
  LevelCompleted = 1,
  LevelFailed = 2,
  LevelPaused = 3,
  LevelObjective = 4,
};

class GameConstants {
 public:
  // Scene names.
  static inline const std::string MAIN_SCREEN = "MainMenu";
  static inline const std::string GAMEPLAY_SCREEN = "GamePlay";
  static inline const std::string LOADING_SCREEN = "Loading";

  // Story levels run 0..Total_Levels_In_Game-1.
  static constexpr int Total_Levels_In_Game = 9;
  // The wave fight after the last story level: reached by its next button only.
  static constexpr int kFinalChallengeLevel = 9;
  static constexpr float Shield_Time = 120.0f;

  // Persistent integer keys. The level key has no episode or level suffix.
  static constexpr const char* kUnlockedLevelKey = "unlockedLevel_ep";
  static constexpr const char* kRateUsKey = "RateUS";

  // Address settings; placeholders until LoadSettings reads the shipped file.
  static constexpr const char* kStoreUrlPrefix = "https://example.com/kage/store/";
  static inline std::string Game_PrivacyPolicy_URL = "https://example.com/kage/privacy";
  static inline std::string Game_Package_Name = "com.example.kage";
  static inline std::string More_Game_URL = "https://example.com/kage/more-games";
  static inline std::string Rate_Us_URL = kStoreUrlPrefix + Game_Package_Name;

  // Process-wide fields, in declaration order.
  static inline bool isLevelSelectionMenu = false;
  static inline bool isDungeonModeActivated = false;
  static inline int currentDungeonLevel = 0;
  static inline bool isShieldVisible = false;
  static inline bool isGamePlayVisited = false;
  static inline int currentLevel = 6;
  static inline int unlockedLevel = 0;
  static inline int EnemyDiedCounter = 0;
  static inline int EnemyDiedByArrowCounter = 0;
  static inline int EnemyDiedBySurrikenCounter = 0;
  static inline std::string currentScene = "MainMenu";
  static inline GameState currentGameState = GameState::GamePlay;

  static inline std::array<std::string, 3> dungeonTxts = {
      "The best way to survive is to kill them all.",
      "The best way to survive is to kill all guards and Gladiators.",
      "The best way to survive is to kill them all.",
  };

  static inline std::array<std::string, 10> objectiveTexts = {
      "Kill the gate keepers and go inside the castle to find your targets!",
      "Kill the captain guards with bow and collect the treasure-chest key. Keep some distance "
      "otherwise they will locate you!",
      "Takeout the other captain guards with bow and collect the more arrows!",
      "Collect the Royal's documents. Eliminate the 6 guards on the way!",
      "Kill all the Royal's guards! ",
      "Takeout 4 captain guards and collect the Spell book.",
      "Kill the captain guards guarding the castle from the towers. Hint: Use surrikens for them!",
      "Kill King's personal gurads which placed on top of the building and collects the "
      "Treasure-Chest.",
      "Find and collect the Treasure-Chest",
      "Accept the final challenge, and kill all of guards and Gladiators.",
  };

  // Row = currentLevel, column = line number.
  static inline std::array<std::array<std::string, 3>, 10> cutSceneTexts = {{
      {{"You're inside the caslt now! Move ahead and find your targets.",
        "These are the castle guards, you should kill them all.",
        "Warning! He is the captain guard, Use bow to kill him. Hint: Stay away from his sight."}},
      {{"Now, Use bow & arrow to kill captain guards and stay away from them.",
        "Don't move ahead before killing him. Otherwise he'll see you.",
        "Kill him before you move forward."}},
      {{"Kill him with surrikens and go upstairs!",
        "Be aware! He'll catch you. So, Find another way to go up. ",
        "Kill him with surrikens!"}},
      {{"Kill any 5 guards and collect the lockup key from secret chamber of castle.", "", ""}},
      {{"Kill everyone who come into your way to Escape the prisoners. Good Luck!", "", ""}},
      {{"", "", ""}},
      {{"", "", ""}},
      {{"", "", ""}},
      {{"", "", ""}},
      {{"Kill all of them and get the treasure chest. Best of Luck!", "", ""}},
  }};

  static inline std::array<std::string, 1> cutSceneDungeonTexts = {
      "Kill all of them and get free coins. Best of Luck!",
  };

  // Objective of the level or challenge in play. An index out of range gives
  // an empty text instead of crashing.
  static const std::string& ObjectiveText();
  // Cutscene line of the level or challenge in play; empty when out of range.
  static const std::string& CutSceneText(int lineNumber);

  // A stored level outside 0..Total_Levels_In_Game-1 (edited or damaged
  // prefs) is clamped into range, with a warning.
  static int ClampStoredLevel(int stored);

  // Overrides the address settings from a JSON file with keys named like the
  // fields. A missing file keeps the current values; a bad file or value is
  // warned about and ignored; only http(s) addresses are taken.
  static void LoadSettings(const std::filesystem::path& file);

  // Restores every field and setting to its value at class load. Tests only:
  // the game never calls it.
  static void ResetForTests();
};

}  // namespace kage

// The real binary under --automation: requests in on stdin, answers out on stdout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/key_value_store.h"
#include "fixtures/automation_session.h"
#include "game/session/game_constants.h"

namespace kage {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

using Session = test::AutomationSession;

// Answers are kept in the order of the requests, and the test reads them by position. exitCode
// starts at -1 so that a session that never finished cannot pass for a clean exit, and trailing
// holds the output left after the last answer.
struct Transcript {
  std::vector<json> answers;
  int exitCode = -1;
  std::string trailing;
};

// Scene, stepping, finding and reading a behaviour, class fields, prefs, a bad line, the hash, quit.
Transcript RunSession(const fs::path& dataDir) {
  Transcript t;
  Session s({"--headless", "--automation", "--data-dir", dataDir.string(), "--seed", "1"});
  EXPECT_TRUE(s.started());
  // The empty transcript returned here is caught by the caller's check for nine answers.
  if (!s.started()) return t;
  auto ask = [&](const std::string& request) {
    const std::string line = s.Ask(request);
    // Parsing without exceptions gives a discarded value for a bad line. It is stored all the
    // same, so later answers keep their positions.
    json answer = json::parse(line, nullptr, false);
    EXPECT_FALSE(answer.is_discarded()) << request << " -> \"" << line << "\"";
    t.answers.push_back(answer);
    return answer;
  };
  ask(R"({"cmd":"scene"})");
  ask(R"({"cmd":"step","frames":10})");
  json found = ask(R"({"cmd":"find","component":"Behaviour"})");
  // With nothing found, a made-up path keeps the session going, and the failure shows up in the
  // checks on the answers instead.
  std::string path = found.value("paths", json::array()).empty() ? "/none" : found["paths"][0].value("path", "");
  ask(json({{"cmd", "get"}, {"path", path}, {"component", "Behaviour"}, {"field", "enabled"}}).dump());
  ask(R"({"cmd":"static","class":"GameConstants","field":"currentLevel"})");
  ask(R"({"cmd":"prefs"})");
  // This must be answered with an error and leave the session alive for the requests after it.
  ask("not json");
  ask(R"({"cmd":"hash"})");
  ask(R"({"cmd":"quit"})");
  t.exitCode = s.Finish();
  t.trailing = s.Rest();
  return t;
}

// A fresh data folder holding one stored value, so runs cannot see each other's saves.
fs::path DataDir(const std::string& name) {
  // The process ID keeps test runs going on at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("kage_roundtrip_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  KeyValueStore store(dir);
  store.SetInt("roundtripProbe", 42);
  // Saved before the game starts, so the prefs request can show that the process reads this
  // folder.
  EXPECT_TRUE(store.Save());
  return dir;
}

TEST(AutomationRoundtrip, RealBinaryAnswersEachRequestAndRepeatsItself) {
  const fs::path first = DataDir("first"), second = DataDir("second");
  const Transcript t = RunSession(first);
  // An ASSERT, because everything below indexes into the answers: 0 scene, 1 step, 2 find, 3 get,
  // 4 static, 5 prefs, 6 the bad line, 7 hash, 8 quit.
  ASSERT_EQ(t.answers.size(), 9u);
  const json& scene = t.answers[0];
  EXPECT_EQ(scene["ok"], true);
  EXPECT_TRUE(scene["scene"].is_string() && !scene["scene"].get<std::string>().empty()) << scene;
  // No frame runs until a step asks for it, so the frame count starts at exactly 0.
  EXPECT_EQ(scene["frame"], 0);
  EXPECT_EQ(scene["timeScale"], 1.0);
  EXPECT_EQ(t.answers[1]["frame"], 10);
  // Each stepped frame adds a fixed 1/60 s whatever the real time taken: ten frames make about
  // 0.1667.
  EXPECT_NEAR(t.answers[1]["time"].get<double>(), 10.0 / 60.0, 1e-5);
  ASSERT_FALSE(t.answers[2]["paths"].empty()) << t.answers[2];
  EXPECT_TRUE(t.answers[2]["paths"][0]["active"].is_boolean());
  EXPECT_TRUE(t.answers[3]["value"].is_boolean()) << t.answers[3];
  EXPECT_TRUE(t.answers[4]["value"].is_number_integer()) << t.answers[4];
  EXPECT_EQ(t.answers[5]["values"]["roundtripProbe"], 42) << t.answers[5];
  EXPECT_EQ(t.answers[6], json({{"ok", false}, {"error", "bad JSON"}}));
  EXPECT_EQ(t.answers[7]["hash"].get<std::string>().size(), 16u);
  EXPECT_EQ(t.answers[8], json({{"ok", true}}));
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_EQ(t.trailing, "");  // nothing but answers on standard output

  // Same seed, same requests: the same answers, hash included.
  const Transcript again = RunSession(second);
  // The two runs use different folders, so this also means that no answer may carry a path, a
  // process ID or the time of day.
  EXPECT_EQ(again.answers, t.answers);
  fs::remove_all(first);
  fs::remove_all(second);
}

// The session's constants, text tables and settings read from outside; a constant refuses a write.
TEST(AutomationRoundtrip, SessionConstantsAndTextsReadFromOutside) {
  using G = GameConstants;
  const fs::path dir = DataDir("constants");
  Session s({"--headless", "--automation", "--data-dir", dir.string(), "--seed", "1"});
  ASSERT_TRUE(s.started());
  // Fills in the class and, unless the request names another command, "static". The request is
  // taken by value because it is changed here.
  auto ask = [&](json request) {
    request["cmd"] = request.value("cmd", "static");
    request["class"] = "GameConstants";
    return json::parse(s.Ask(request.dump()), nullptr, false);
  };
  // An answer without a value, such as a refusal, reads as null and so fails the comparison.
  auto value = [&](json request) { return ask(std::move(request)).value("value", json()); };

  EXPECT_EQ(value({{"field", "MAIN_SCREEN"}}), G::MAIN_SCREEN);
  EXPECT_EQ(value({{"field", "Total_Levels_In_Game"}}), G::Total_Levels_In_Game);
  EXPECT_EQ(value({{"field", "Shield_Time"}}), G::Shield_Time);
  EXPECT_EQ(value({{"field", "kUnlockedLevelKey"}}), G::kUnlockedLevelKey);
  // Settings as the shipped file left them.
  EXPECT_EQ(value({{"field", "Game_Package_Name"}}), "com.example.kage");
  EXPECT_EQ(value({{"field", "Rate_Us_URL"}}), "https://example.com/kage/store/com.example.kage");

  const json objectives = value({{"field", "objectiveTexts"}});
  ASSERT_TRUE(objectives.is_array()) << objectives;
  EXPECT_EQ(objectives.get<std::vector<std::string>>(),
            std::vector<std::string>(G::objectiveTexts.begin(), G::objectiveTexts.end()));
  const json cutScenes = value({{"field", "cutSceneTexts"}});
  ASSERT_EQ(cutScenes.size(), G::cutSceneTexts.size()) << cutScenes;
  for (size_t level = 0; level < G::cutSceneTexts.size(); ++level)
    for (size_t line = 0; line < G::cutSceneTexts[level].size(); ++line)
      EXPECT_EQ(cutScenes[level][line], G::cutSceneTexts[level][line]) << level << " " << line;
  // A nested table takes a list of indices, outermost first: {2, 0} is the first line of the third
  // entry. A flat table, as in the next check, takes a single number.
  EXPECT_EQ(value({{"field", "cutSceneTexts"}, {"index", {2, 0}}}), G::cutSceneTexts[2][0]);
  EXPECT_EQ(value({{"field", "dungeonTxts"}, {"index", 1}}), G::dungeonTxts[1]);
  EXPECT_EQ(value({{"field", "cutSceneDungeonTexts"}}), json::array({G::cutSceneDungeonTexts[0]}));

  // The refusal names the field. The constants are read again below, since an error answer alone
  // would not prove that the old values are still in place.
  EXPECT_EQ(ask({{"cmd", "setstatic"}, {"field", "MAIN_SCREEN"}, {"value", "Elsewhere"}}),
            json({{"ok", false}, {"error", "GameConstants.MAIN_SCREEN is read-only"}}));
  EXPECT_EQ(ask({{"cmd", "setstatic"}, {"field", "Total_Levels_In_Game"}, {"value", 3}})["ok"], false);
  EXPECT_EQ(value({{"field", "MAIN_SCREEN"}}), "MainMenu");
  EXPECT_EQ(value({{"field", "Total_Levels_In_Game"}}), 9);
  // No quit was sent in this session, and it must still end with status 0.
  EXPECT_EQ(s.Finish(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kage

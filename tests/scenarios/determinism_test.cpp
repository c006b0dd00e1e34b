// The real binary repeats itself through the menu, the loading screen and
// level 1: a recording replays to its hashes on one core and on all of them,
// two runs of one script give the same answers, and the level comes up on a
// frame set by the inputs alone.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/automation_session.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// The pad through the menu (the first press only brings the pad into use),
// level 1 through the loading screen, then a few steps of walking.
const std::vector<std::string> kThroughTheMenu = {
    R"({"cmd":"until","path":"/MainMenu/MainPanel/PlayButton","component":"Button","field":"interactable","eq":true,"max_frames":900})",
    R"({"cmd":"pad","name":"a","action":"tap"})",
    R"({"cmd":"step","frames":2})",
    R"({"cmd":"pad","name":"a","action":"tap"})",
    R"({"cmd":"step","frames":30})",
    R"({"cmd":"hash"})",
    R"({"cmd":"pad","name":"a","action":"tap"})",
    R"({"cmd":"until","static":"GameConstants.currentGameState","eq":4,"max_frames":20000})",
    R"({"cmd":"scene"})",
    R"({"cmd":"hash"})",
    R"({"cmd":"pad","name":"start","action":"tap"})",
    R"({"cmd":"stick","x":0,"y":1})",
    R"({"cmd":"step","frames":90})",
    R"({"cmd":"hash"})",
    R"({"cmd":"quit"})",
};

// The calling thread, and so every process it starts, on one core (the first
// it may use) until this goes.
class OnOneCore {
 public:
  OnOneCore() {
    CPU_ZERO(&saved_);
    if (sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OnOneCore() {
    if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OnOneCore(const OnOneCore&) = delete;
  OnOneCore& operator=(const OnOneCore&) = delete;
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
};

struct Outcome {
  std::vector<std::string> answers;
  int status = -1;
  std::string output;  // what came after the answers
};

// The binary with these arguments, fed these requests, on one core or on all.
Outcome Kage(const std::vector<std::string>& args, const std::vector<std::string>& requests, bool oneCore) {
  std::optional<OnOneCore> pin;
  if (oneCore) {
    pin.emplace();
    EXPECT_TRUE(pin->pinned()) << "could not pin the test to one core";
  }
  test::AutomationSession session(args);
  pin.reset();
  Outcome run;
  EXPECT_TRUE(session.started());
  for (const std::string& request : requests) run.answers.push_back(session.Ask(request));
  run.status = session.Finish();
  run.output = session.Rest();
  return run;
}

// The frame of each scene switch a plain run printed ("[frame 36, 0.6 s] scene
// \"GamePlay\""), as "GamePlay@36".
std::vector<std::string> SceneSwitches(const std::string& output) {
  constexpr std::string_view kFrame = "[frame ", kScene = "] scene \"";
  std::vector<std::string> switches;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const size_t scene = line.find(kScene);
    if (line.rfind(kFrame, 0) != 0 || scene == std::string::npos || line.back() != '"') continue;
    const std::string frame = line.substr(kFrame.size(), line.find(',') - kFrame.size());
    const size_t name = scene + kScene.size();
    switches.push_back(line.substr(name, line.size() - 1 - name) + "@" + frame);
  }
  return switches;
}

int FrameOf(const std::vector<std::string>& switches, const std::string& scene) {
  for (const std::string& s : switches)
    if (s.rfind(scene + "@", 0) == 0) return std::stoi(s.substr(scene.size() + 1));
  return -1;
}

TEST(Determinism, RecordingThroughMenuAndLoadingReplaysOnOneCoreAndOnAll) {
  test::ScratchDir dir("determinism");
  const bool cores[] = {true, false};
  std::vector<Outcome> recorded;
  for (bool oneCore : cores) {
    SCOPED_TRACE(oneCore ? "recorded on one core" : "recorded on all cores");
    const fs::path data = dir.path() / (oneCore ? "data-one" : "data-all");
    fs::create_directories(data);
    const std::string file = (dir.path() / (oneCore ? "one.kagerec" : "all.kagerec")).string();
    recorded.push_back(
        Kage({"--headless", "--automation", "--seed", "9", "--data-dir", data.string(), "--record", file},
             kThroughTheMenu, oneCore));
    EXPECT_EQ(recorded.back().status, 0);
    for (const std::string& answer : recorded.back().answers)
      EXPECT_NE(answer.find("\"ok\":true"), std::string::npos) << answer;
  }
  // Two runs of one script: the same answers, hashes and frame counts included.
  EXPECT_EQ(recorded[0].answers, recorded[1].answers);

  // Each recording replayed on the other core count; a drift exits with 3.
  std::vector<std::vector<std::string>> switches;
  for (bool oneCore : cores) {
    SCOPED_TRACE(oneCore ? "replayed on one core" : "replayed on all cores");
    const fs::path data = dir.path() / (oneCore ? "replay-one" : "replay-all");
    fs::create_directories(data);
    const std::string file = (dir.path() / (oneCore ? "all.kagerec" : "one.kagerec")).string();
    const Outcome replay = Kage({"--headless", "--replay", file, "--data-dir", data.string()}, {}, oneCore);
    EXPECT_EQ(replay.status, 0) << replay.output;
    switches.push_back(SceneSwitches(replay.output));
  }
  EXPECT_EQ(switches[0], switches[1]);
  // The level is asked for on the loading screen's first frame and is up at the end of the next.
  const int loading = FrameOf(switches[0], "Loading"), level = FrameOf(switches[0], "GamePlay");
  ASSERT_GT(loading, 0) << ::testing::PrintToString(switches[0]);
  EXPECT_EQ(level, loading + 2) << ::testing::PrintToString(switches[0]);
}

TEST(Determinism, TheSeedIsPartOfTheHash) {
  test::ScratchDir dir("determinism");
  auto hashes = [&](const char* seed) {
    const fs::path data = dir.path() / seed;
    fs::create_directories(data);
    return Kage({"--headless", "--automation", "--seed", seed, "--data-dir", data.string()},
                {R"({"cmd":"hash"})", R"({"cmd":"step","frames":10})", R"({"cmd":"hash"})"}, false)
        .answers;
  };
  const std::vector<std::string> first = hashes("42"), second = hashes("43");
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (size_t k : {0u, 2u}) {
    EXPECT_NE(first[k].find("\"hash\""), std::string::npos) << first[k];
    EXPECT_NE(first[k], second[k]) << "request " << k;
  }
}

}  // namespace
}  // namespace kage

#pragma once
// One QA run: the real binary under --automation, a bot that plays it by
// input only (stick, look drags, keys, clicks on on-screen buttons) and reads
// the world through find, get and transform. It prints what it does in plain
// lines; when it gets stuck it says where, and a rendering process replays
// its requests to leave a screenshot of that moment.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/qa/automation_session.h"
#include "tools/qa/bot_steer.h"

namespace kage::qa {

// Thrown by Fail: the run stops where it stands.
struct Stuck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RunOptions {
  std::string kage;  // the binary
  int level = 0;
  int challenge = -1;  // 0 to 2: the challenge offered after story level 1, 4 or 7 (played first)
  unsigned seed = 1;
  std::filesystem::path out;   // where a screenshot goes when stuck
  std::filesystem::path demo;  // when set: a won run is written here as the game's demo script
  bool render = false;         // play offscreen and leave a screenshot in `out` at each told shot
};

// GameState values as the driver reports them.
enum class State { GamePlay = 0, LevelCompleted = 1, LevelFailed = 2, LevelPaused = 3, LevelObjective = 4 };

class QaRun {
 public:
  explicit QaRun(RunOptions options);
  ~QaRun();
  QaRun(const QaRun&) = delete;
  QaRun& operator=(const QaRun&) = delete;

  // Menu, level, objective, the level's own play, the completed panel. 0 when won.
  int Play();

  // --- for the level plays ---
  const RunOptions& options() const { return options_; }
  BotSteer& steer() { return *steer_; }
  nlohmann::json Ask(const nlohmann::json& request) { return steer_->Ask(request); }
  // A plain line of what the bot does; in a demo it is told as the next input is played,
  // and `shot` names a screenshot taken after that input's frames.
  void Say(const std::string& line, const std::string& shot = "");
  [[noreturn]] void Fail(const std::string& why);

  void Step(int frames) { steer_->Step(frames); }
  int Frame();
  State GameState();
  // Fields of the hero and of any object's component.
  nlohmann::json Get(const std::string& path, const std::string& component, const std::string& field);
  int HeroInt(const std::string& field);
  HeroPose Hero() { return steer_->Pose(); }
  // Where the hero is and what he does, for failure lines.
  std::string Where();

  // Walks the route or fails naming the point he missed.
  void Walk(std::initializer_list<Waypoint> route);
  // Walks into the goal ring at (x, z): done once the ring has judged (the game state moves on).
  void EnterRing(double x, double z);
  // Walks into the showing ring of a chain named `ring`: done once it is gone
  // and the ring named `next` shows (a chain ring leaves the game state as it is).
  void EnterChainRing(const std::string& ring, const std::string& next);
  // Turns him on the spot towards (x, z).
  void Face(double x, double z);
  void Tap(const std::string& key, int framesAfter);
  // Plays on until the game state is `state`; fails after maxFrames.
  void WaitForState(State state, int maxFrames, const std::string& what);

  // The find answer for the object named `name` ({"path", "active"}), null when there is none.
  nlohmann::json FindNamed(const std::string& name);

 private:
  // The story level the bot picks in the menu: the final level and the
  // challenges are reached by winning the level before them.
  int MenuLevel() const;
  // "level N" or "challenge N", for the plain lines; "levelN" or "challengeN" for files.
  std::string RunName() const;
  std::string FileStem() const;
  void ToTheLevel();
  // From the objective panel (after the opening cutscene) into play.
  void BeginPlay(const std::string& what);
  // Waits for the level's completion and its panel.
  void Won();
  // From the completed panel of level 1, 4 or 7 into its challenge.
  void ToTheChallenge();
  // After the last story level: its next button stays shut and the progress goes no further.
  void CheckTheLastLevelsEnd();
  void ToTheNextLevel();
  // Waits for the level's objective, pressing the opening cutscene's skip
  // once its first line is up, as an impatient player does.
  void SkipTheCutScene(const std::string& what);
  // Presses the story camera's skip if its run has begun.
  void SkipTheStoryCamera();
  bool Shown(const std::string& path);
  void Screenshot();
  void WriteDemo();

  RunOptions options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<AutomationSession> session_;
  std::unique_ptr<BotSteer> steer_;
  bool failing_ = false;
  struct Told {
    size_t request;  // index of the first request sent after it was said
    std::string line, shot;
  };
  std::vector<Told> told_;
};

// The level's own play, from the objective panel's Play to its goal.
void PlayLevel(QaRun& run, int level);
// A challenge: the wave fight in its arena.
void PlayChallenge(QaRun& run);

}  // namespace kage::qa

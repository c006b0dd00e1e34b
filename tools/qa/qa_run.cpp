/*
 * Drives one run of the game from its main menu to a won level, through a process that takes
 * requests and answers them. The constructor lays down a save and starts that process; Play clicks
 * through menu, cutscene and objective panel, hands over to PlayLevel or PlayChallenge, then waits
 * for the completed state. Whatever goes wrong on the way is meant to end in Fail, whose Stuck
 * unwinds to Play and becomes the exit code. The session's list of sent requests is shared state:
 * told lines are indexed into it, the demo is filtered from it, and the screenshot of a stuck run
 * replays it whole.
 */
#include "tools/qa/qa_run.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

#include "engine/platform/key_value_store.h"

namespace kage::qa {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kObjectivePanel = "/HUD/Panels/Objective";
constexpr const char* kCompletedPanel = "/HUD/Panels/Completed";
constexpr const char* kChallengePanel = "/HUD/Panels/Challenge";
constexpr const char* kCutSceneSkip = "/HUD/SkipCutScene";
// The opening cutscene's skip shows 2 s in; its first line is typing 1.5 s later.
constexpr int kCutSceneWait = 300;
// At 60 frames a second this is 2.5 s, past the 1.5 s the first line needs to begin, so there is
// text to read when the skip is told.
constexpr int kFirstLineFrames = 150;
// Loading a level scene takes a few hundred frames headless; this is a hang guard.
constexpr int kLoadFrames = 20000;
// The story levels run 0 to 8 and the menu opens no further; the final
// challenge (9) follows the last of them and nothing follows it.
constexpr int kLastStoryLevel = 8;
constexpr int kFinalLevel = 9;
// Challenge d is offered on the completed panel of this story level.
constexpr int kChallengeAfter[] = {1, 4, 7};

// Only the first argument depends on rendering. A headless run and its offscreen replay must agree
// on seed and starting save, or the same requests would not lead to the same frames.
std::vector<std::string> Args(bool render, unsigned seed, const fs::path& dataDir) {
  return {render ? "--offscreen" : "--headless",
          "--automation",
          "--seed",
          std::to_string(seed),
          "--data-dir",
          dataDir.string()};
}

// A save in which every level up to `level` is open, as a player who got that far has.
void WriteProgress(const fs::path& dir, int level) {
  fs::create_directories(dir);
  // Level 0 needs no progress, so the directory stays empty, as for a new player.
  if (level <= 0) return;
  KeyValueStore store(dir);
  store.SetInt("unlockedLevel_ep", level);
  store.Save();
}

}  // namespace

// The order matters: the save must be on disk before the process that reads it starts, and the
// steering needs a live session. The process id keeps runs side by side apart (level 3 in process
// 4242 uses kage_qa_level3_4242), and remove_all clears what an earlier run under the same id may
// have left. Steering failures are routed to Fail, so they end the run like the others.
QaRun::QaRun(RunOptions options) : options_(std::move(options)) {
  dataDir_ = fs::temp_directory_path() / fmt::format("kage_qa_{}_{}", FileStem(), getpid());
  fs::remove_all(dataDir_);
  WriteProgress(dataDir_, MenuLevel());
  session_ = std::make_unique<AutomationSession>(options_.kage, Args(options_.render, options_.seed, dataDir_));
  steer_ = std::make_unique<BotSteer>(*session_, [this](const std::string& what) { Fail(what); });
}

// Taken down in reverse: the steering refers to the session, and the session's process was given
// the data directory.
QaRun::~QaRun() {
  steer_.reset();
  session_.reset();
  fs::remove_all(dataDir_);
}

// The request count is taken before Frame() asks anything. With 12 requests sent, the line is
// stored at 12, which is the index of the next request; WriteDemo relies on this to hang the line
// on the input that follows it.
void QaRun::Say(const std::string& line, const std::string& shot) {
  told_.push_back({session_->sent().size(), line, shot});
  std::printf("qa %s, frame %d: %s\n", RunName().c_str(), failing_ ? -1 : Frame(), line.c_str());
  std::fflush(stdout);
  // Headless runs take no picture here, but told_ keeps the shot's name for the demo.
  if (options_.render && !shot.empty() && !options_.out.empty()) {
    fs::create_directories(options_.out);
    const fs::path file = fs::absolute(options_.out / fmt::format("{}-{}", FileStem(), shot));
    Ask({{"cmd", "screenshot"}, {"file", file.string()}});
  }
}

// Never returns, and callers count on that: they use what they checked without another test. The
// flag is set before Where() asks the game anything, so a read that fails while the message is
// built throws its own reason instead of calling Where() again.
void QaRun::Fail(const std::string& why) {
  if (failing_) throw Stuck(why);
  failing_ = true;
  throw Stuck(why + "; " + Where());
}

int QaRun::Frame() { return Ask({{"cmd", "scene"}}).value("frame", -1); }

State QaRun::GameState() {
  return static_cast<State>(
      Ask({{"cmd", "static"}, {"class", "GameConstants"}, {"field", "currentGameState"}}).value("value", -1));
}

json QaRun::Get(const std::string& path, const std::string& component, const std::string& field) {
  return Ask({{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}}).value("value", json());
}

// Gives -1 when the field is no number. Ammunition checks of the form "<= 0" therefore take an
// unreadable count as empty.
int QaRun::HeroInt(const std::string& field) {
  const json v = Get("/Ninja", "HeroCtrl", field);
  return v.is_number() ? v.get<int>() : -1;
}

std::string QaRun::Where() {
  const bool was = failing_;
  failing_ = true;  // a failing read must not recurse
  std::string where;
  // A reply without a state name makes get<std::string>() throw, so that case ends in the same
  // words as a dead process.
  try {
    where = "the hero is at " + steer_->Pose().Describe() + " in state " +
            Get("/Ninja", "Animator", "currentState").get<std::string>() +
            fmt::format(", health {}", HeroInt("currentHealth"));
  } catch (const std::exception&) {
    where = "the game no longer answers";
  }
  failing_ = was;
  return where;
}

void QaRun::Walk(std::initializer_list<Waypoint> route) {
  Waypoint missed;
  if (!steer_->WalkRoute(route, &missed)) Fail(fmt::format("he did not reach ({:.1f}, {:.1f})", missed.x, missed.z));
}

// Walks in chunks of at most 10 frames and reads the game state before each, about 600 frames in
// all. Any state other than GamePlay ends it, a loss too; whether the level was won is decided in
// Won().
void QaRun::EnterRing(double x, double z) {
  for (int chunk = 0; chunk < 60; ++chunk) {
    if (GameState() != State::GamePlay) return;
    steer_->WalkTo(x, z, 0.2, 10);
  }
  Fail(fmt::format("the ring at ({:.1f}, {:.1f}) never judged", x, z));
}

// The first match, or null when nothing bears the name. An object that exists but is hidden is
// still returned, with "active" false, and EnterChainRing depends on that difference.
json QaRun::FindNamed(const std::string& name) {
  const json paths = Ask({{"cmd", "find"}, {"name", name}}).value("paths", json::array());
  return paths.empty() ? json() : paths[0];
}

// For a ring that leads to another one rather than ending the level. Success means that the ring
// is gone from the scene and the next one is active; a ring that is merely hidden at the start is
// a failure.
void QaRun::EnterChainRing(const std::string& ring, const std::string& next) {
  const json found = FindNamed(ring);
  // A fight at the ring can carry him through it before he walks there.
  if (found.is_null() && FindNamed(next).value("active", false)) {
    Say(fmt::format("{} was reached in the fight: {} shows", ring, next));
    return;
  }
  if (found.is_null() || !found.value("active", false)) Fail(ring + " is not showing");
  const json t = Ask({{"cmd", "transform"}, {"path", found.value("path", "")}});
  if (!t.contains("position")) Fail("no transform for " + ring);
  // Read once before walking, since a reached ring is no longer there to ask. Elements 0 and 2 are
  // x and z; the height is left out.
  const double x = t["position"][0].get<double>(), z = t["position"][2].get<double>();
  for (int chunk = 0; chunk < 60; ++chunk) {
    if (FindNamed(ring).is_null()) {
      if (!FindNamed(next).value("active", false)) Fail(fmt::format("{} went but {} does not show", ring, next));
      Say(fmt::format("{} reached: {} shows", ring, next));
      return;
    }
    // Checked after the ring's disappearance: if the game leaves GamePlay while the ring still
    // stands, he has died or the level has ended too early.
    if (GameState() != State::GamePlay) Fail(fmt::format("{} moved the game on instead of showing {}", ring, next));
    steer_->WalkTo(x, z, 0.2, 10);
  }
  Fail(fmt::format("{} at ({:.1f}, {:.1f}) never went", ring, x, z));
}

void QaRun::Face(double x, double z) {
  steer_->TurnToward(x, z);
  // The faintest push of the stick hands the view's heading to him; it must
  // span a physics step (50 Hz under 60 Hz frames) or he never sees it.
  steer_->Hold(0.0, 0.05, 2);
  Step(1);
}

// framesAfter has to outlast whatever the key starts: 40 for a throw's clip, 60 for a weapon swap.
void QaRun::Tap(const std::string& key, int framesAfter) {
  steer_->Key(key, "tap");
  Step(framesAfter);
}

// The state is read before each step, so one that is already there costs no frames.
void QaRun::WaitForState(State state, int maxFrames, const std::string& what) {
  for (int f = 0; f < maxFrames; ++f) {
    if (GameState() == state) return;
    Step(1);
  }
  Fail(fmt::format("{} did not come within {} frames (game state {})", what, maxFrames, static_cast<int>(GameState())));
}

// The level to click in the menu, which is not always the one to be played: level 3 gives 3, the
// final level 9 gives 8, and challenge 1 gives 4. The challenge indexes the table unchecked and
// must be 0 to 2, as the command line enforces.
int QaRun::MenuLevel() const {
  if (options_.challenge >= 0) return kChallengeAfter[options_.challenge];
  return options_.level == kFinalLevel ? kLastStoryLevel : options_.level;
}

std::string QaRun::RunName() const {
  return options_.challenge >= 0 ? fmt::format("challenge {}", options_.challenge)
                                 : fmt::format("level {}", options_.level);
}

std::string QaRun::FileStem() const {
  std::string stem = RunName();
  stem.erase(std::remove(stem.begin(), stem.end(), ' '), stem.end());
  return stem;
}

void QaRun::ToTheLevel() {
  Ask({{"cmd", "until"},
       {"path", "/MainMenu/MainPanel/PlayButton"},
       {"component", "Button"},
       {"field", "interactable"},
       {"eq", true},
       {"max_frames", 900}});
  Say("main menu", "01-main-menu.png");
  Step(30);  // a player sees the menu before he clicks
  Say("play: the level selection");
  Ask({{"cmd", "click"}, {"path", "/MainMenu/MainPanel/PlayButton"}});
  Step(60);
  Say(fmt::format("level {} loading", MenuLevel() + 1));
  // Levels count from 0 here and from 1 in the menu's object names: level 0 is Level1.
  Ask({{"cmd", "click"}, {"path", fmt::format("/MainMenu/LevelSelectionPanel/Levels/Level{}", MenuLevel() + 1)}});
  BeginPlay("the objective panel");
}

void QaRun::BeginPlay(const std::string& what) {
  SkipTheCutScene(what);
  Step(30);
  Say("objective shown: " + Get(std::string(kObjectivePanel) + "/Box/Body", "Text", "text").get<std::string>(),
      "02-objective.png");
  // In a demo a shot rides on the next step. Without this one it would land on the step after the
  // click, when the panel has already been answered.
  Step(1);
  Say("playing");
  Ask({{"cmd", "click"}, {"path", std::string(kObjectivePanel) + "/PlayButton"}});
  Step(2);
  SkipTheStoryCamera();
}

// The judgement of every play: EnterRing and the wave fight only stop, and this demands the
// completed state within 600 frames, then gives the panel 150 more to come up.
void QaRun::Won() {
  WaitForState(State::LevelCompleted, 600, "the completed state");
  Say("in the ring");
  Step(150);
  if (!Ask({{"cmd", "transform"}, {"path", kCompletedPanel}}).value("active", false))
    Fail("the level completed but its panel is not up");
  Say("level complete", "04-level-complete.png");
  Step(1);
}

void QaRun::ToTheChallenge() {
  Say("the challenge offered on the completed panel");
  Ask({{"cmd", "click"}, {"path", std::string(kCompletedPanel) + "/ChallengeButton"}});
  Step(30);
  Say("accepted", "05-challenge.png");
  Ask({{"cmd", "click"}, {"path", std::string(kChallengePanel) + "/AcceptButton"}});
  BeginPlay("the challenge's objective panel");
}

bool QaRun::Shown(const std::string& path) {
  return Ask({{"cmd", "transform"}, {"path", path}}).value("active", false);
}

void QaRun::SkipTheCutScene(const std::string& what) {
  // Past the load, the level scene is up once the skip or the objective shows.
  for (int f = 0; f < kLoadFrames && GameState() != State::LevelObjective; ++f) {
    // While the scene loads the object may not exist yet; value() on null would throw, hence the
    // test before it.
    const json hud = FindNamed("SkipCutScene");
    if (!hud.is_null() && hud.value("active", false)) break;
    Step(1);
  }
  // A level without a cutscene arrives at the objective by itself, and then there is nothing to
  // click.
  if (GameState() != State::LevelObjective) {
    Step(kFirstLineFrames);
    Say("the opening cutscene: " + Get("/HUD/CutSceneDialog/Text", "Text", "text").get<std::string>() + "; skip");
    Ask({{"cmd", "click"}, {"path", kCutSceneSkip}});
  }
  WaitForState(State::LevelObjective, kCutSceneWait, what);
}

void QaRun::SkipTheStoryCamera() {
  for (const json& camera : Ask({{"cmd", "find"}, {"tag", "CutSceneCamera"}}).value("paths", json::array())) {
    const std::string skip = camera.value("path", "") + "/SkipCanvas/SkipButton";
    // The button is asked about only for an active camera. A level with no such camera passes
    // through without a click.
    if (!camera.value("active", false) || !Shown(skip)) continue;
    Say("the story camera; skip");
    Ask({{"cmd", "click"}, {"path", skip}});
    Step(1);
  }
}

void QaRun::ToTheNextLevel() {
  // The next level is level + 1 counted from 0, so + 2 as the player sees it: after level 0 comes
  // "level 2".
  Say(fmt::format("next level: level {} loading", options_.level + 2));
  Ask({{"cmd", "click"}, {"path", std::string(kCompletedPanel) + "/NextButton"}});
  SkipTheCutScene("the next level's objective panel");
  Step(60);
  Say(fmt::format("level {}, objective shown: {}", options_.level + 2,
                  Get(std::string(kObjectivePanel) + "/Box/Body", "Text", "text").get<std::string>()),
      "05-next-level.png");
  Step(1);
}

// Returns 0 for a win, 1 when stuck and 2 when the game did not start. A demo is written only
// after Won() has passed, because Fail jumps over it.
int QaRun::Play() {
  if (!session_->started()) {
    std::fprintf(stderr, "qa: could not start %s\n", options_.kage.c_str());
    return 2;
  }
  try {
    ToTheLevel();
    // True for a challenge and for the final level (9 against a menu level of 8); false for levels
    // 0 to 8, which the menu opens directly.
    const bool reachedThroughAnother = options_.challenge >= 0 || options_.level != MenuLevel();
    if (reachedThroughAnother) {
      // The level before it is won first, as a player must.
      PlayLevel(*this, MenuLevel());
      Won();
      if (options_.challenge >= 0) {
        ToTheChallenge();
      } else {
        Ask({{"cmd", "click"}, {"path", std::string(kCompletedPanel) + "/NextButton"}});
        BeginPlay("the final level's objective panel");
      }
    }
    if (options_.challenge >= 0)
      PlayChallenge(*this);
    else
      PlayLevel(*this, options_.level);
    Won();
    if (options_.challenge < 0 && options_.level == kFinalLevel) CheckTheLastLevelsEnd();
    if (!options_.demo.empty()) {
      if (options_.challenge < 0 && options_.level < kFinalLevel) ToTheNextLevel();
      WriteDemo();
    }
    return 0;
  } catch (const Stuck& stuck) {
    std::printf("qa %s: STUCK: %s\n", RunName().c_str(), stuck.what());
    Screenshot();
    return 1;
  }
}

void QaRun::CheckTheLastLevelsEnd() {
  // Compared with false itself, so a missing value, which reads as null, fails as well.
  if (Get(std::string(kCompletedPanel) + "/NextButton", "Button", "interactable") != json(false))
    Fail("the final level's next button can be pressed");
  const int unlocked =
      Ask({{"cmd", "static"}, {"class", "GameConstants"}, {"field", "unlockedLevel"}}).value("value", -1);
  if (unlocked > kLastStoryLevel) Fail(fmt::format("the progress went past the last story level, to {}", unlocked));
  Say("the final level: no next level, the progress stays at " + std::to_string(unlocked));
}

void QaRun::WriteDemo() {
  // The inputs as sent, without the reads that steered them: played back they
  // make the same frames. Each told line goes on the next input.
  static const char* const kReads[] = {"get", "transform", "find", "scene", "static",
                                       "log", "audio",     "ads",  "prefs", "hash"};
  std::ofstream out(options_.demo);
  const std::vector<std::string>& sent = session_->sent();
  size_t next = 0;
  std::string shot;
  for (size_t i = 0; i < sent.size(); ++i) {
    json request = json::parse(sent[i]);
    const std::string cmd = request.value("cmd", "");
    bool read = false;
    for (const char* r : kReads) read = read || cmd == r;
    // "until" is not among the reads: it lets frames pass, so the playback needs it.
    if (read) continue;
    std::string say;
    // Gathers the lines told since the last input kept. If lines were stored at 12 and 13 and both
    // of those requests were reads, the input at 14 carries them joined by "; ".
    for (; next < told_.size() && told_[next].request <= i; ++next) {
      say += (say.empty() ? "" : "; ") + told_[next].line;
      if (!told_[next].shot.empty()) shot = told_[next].shot;
    }
    if (!say.empty()) request["say"] = say;
    // A shot waits across clicks and keys until a step comes, since that is the request that makes
    // a frame.
    if (!shot.empty() && cmd == "step") {
      request["shot"] = shot;
      shot.clear();
    }
    out << request.dump() << "\n";
  }
  out << json({{"cmd", "quit"}, {"say", "end of the demo"}}).dump() << "\n";
  std::printf("qa %s: the demo is written to %s\n", RunName().c_str(), options_.demo.string().c_str());
}

void QaRun::Screenshot() {
  if (options_.out.empty()) return;
  // The same requests into a process that renders: the same frames, so the
  // same moment, now with pixels.
  const fs::path dir = dataDir_.string() + "_shot";
  fs::remove_all(dir);
  // The replay needs the same starting save as the run had, in a directory of its own because the
  // stuck game still holds the first.
  WriteProgress(dir, MenuLevel());
  fs::create_directories(options_.out);
  const fs::path file = fs::absolute(options_.out / fmt::format("qa-{}-stuck.png", FileStem()));
  AutomationSession render(options_.kage, Args(true, options_.seed, dir));
  bool replayed = render.started();
  // Reads are replayed too, unlike in the demo. An empty answer means the process stopped
  // responding, and the rest is not sent.
  for (const std::string& request : session_->sent()) {
    if (!replayed) break;
    replayed = !render.Ask(request).empty();
  }
  const std::string answer =
      replayed ? render.Ask(json({{"cmd", "screenshot"}, {"file", file.string()}}).dump()) : std::string();
  // Parsed without exceptions: a failed replay leaves an empty answer, which becomes a discarded
  // value and is reported below instead of throwing out of Play's handler.
  const json a = json::parse(answer, nullptr, false);
  if (!a.is_discarded() && a.value("ok", false))
    std::printf("qa %s: screenshot of where it stuck: %s\n", RunName().c_str(), file.string().c_str());
  else
    std::printf("qa %s: no screenshot (the rendering replay failed: %s)\n", RunName().c_str(), answer.c_str());
  fs::remove_all(dir);
}

}  // namespace kage::qa

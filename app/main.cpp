// kage: the command line, window or headless, and the frame loop.
#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <unistd.h>

#include "engine/automation/automation_driver.h"
#include "engine/automation/input_recording.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "game/frontend/game_boot.h"
#include "game/session/game_constants.h"

namespace fs = std::filesystem;
using namespace kage;

namespace {

// The assets folder: --asset-dir, $KAGE_ASSETS, or found from the executable
// (build tree or installed layout), or ./assets.
fs::path FindAssetRoot(const std::string& given) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv("KAGE_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (fs::exists(dir / "assets" / "scenes")) return dir / "assets";
      if (fs::exists(dir / "share" / "kage" / "assets")) return dir / "share" / "kage" / "assets";
    }
  }
  return "assets";
}

struct Options {
  bool headless = false;
  bool automation = false;
  uint64_t seed = 0;
  std::string dataDir;
  std::string scene;
  int64_t frames = -1;
  std::string record;
  std::string replay;
  std::string assetDir;
};

constexpr int64_t kDemoFrames = 600;

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"Kage: a third-person ninja action game"};
  cli.add_flag("--headless", o.headless, "No window, no GPU, null audio, fixed frame time");
  cli.add_flag("--automation", o.automation, "Read JSON requests on standard input (implies --headless)");
  cli.add_option("--seed", o.seed, "Seed of the random generator");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (default: $XDG_DATA_HOME/kage)");
  cli.add_option("--scene", o.scene, "Start in this scene instead of the start scene");
  cli.add_option("--frames", o.frames, "Run this many frames, then exit");
  cli.add_option("--record", o.record, "Record the input of this run to FILE");
  cli.add_option("--replay", o.replay, "Replay the input recorded in FILE; stops if the world drifts");
  cli.add_option("--asset-dir", o.assetDir, "Folder of the game's assets");
  CLI11_PARSE(cli, argc, argv);

  if (o.automation) o.headless = true;
  if (!o.headless) {
    // The window and renderer are not part of this build yet.
    std::cout << "No window support in this build: running the headless demo.\n";
    o.headless = true;
  }

  std::optional<InputReplayer> replayer;
  if (!o.replay.empty()) {
    replayer.emplace();
    std::string error;
    if (!replayer->Open(o.replay, error)) {
      std::cerr << "kage: " << error << "\n";
      return 2;
    }
    o.seed = replayer->seed();
    o.scene = replayer->startScene();
  }

  RuntimeOptions ro;
  ro.headless = o.headless;
  ro.seed = o.seed;
  ro.assetRoot = FindAssetRoot(o.assetDir);
  ro.dataDir = o.dataDir;
  if (!fs::exists(ro.assetRoot / "scenes")) {
    std::cerr << "kage: no assets found at " << ro.assetRoot << " (use --asset-dir)\n";
    return 2;
  }
  // Standard output carries the automation answers; keep the log on standard error only.
  Runtime rt(ro);
  GameConstants::LoadSettings(ro.assetRoot / "settings" / "addresses.json");
  SceneManager& scenes = rt.world().sceneManager();
  scenes.SetBuildList(GameBuildList());

  std::optional<InputRecorder> recorder;
  if (!o.record.empty()) {
    recorder.emplace();
    std::string error;
    std::string start = o.scene.empty() ? scenes.buildList().front() : o.scene;
    if (!recorder->Open(o.record, o.seed, start, error)) {
      std::cerr << "kage: " << error << "\n";
      return 2;
    }
  }

  bool opened;
  if (o.scene.empty()) {
    opened = scenes.LoadSceneNow(scenes.buildList().front());
  } else {
    BootServices();
    opened = scenes.LoadSceneNow(o.scene);
  }
  if (!opened) return 1;

  std::string drift;
  if (replayer) rt.beforeFrame = [&] { replayer->BeforeFrame(rt.input()); };
  rt.afterFrame = [&] {
    if (recorder) recorder->AfterFrame(rt.input(), rt.world());
    if (replayer && drift.empty() && !replayer->AfterFrame(rt.world(), drift)) rt.RequestQuit();
  };

  if (o.automation) {
    AutomationDriver driver(rt);
    driver.Run(std::cin, std::cout);
  } else {
    // A replay runs to its end unless --frames cuts it short.
    int64_t frames = o.frames >= 0 ? o.frames : replayer ? INT64_MAX : kDemoFrames;
    std::string lastScene;
    for (int64_t i = 0; i < frames && !rt.quitRequested(); ++i) {
      if (replayer && replayer->finished()) break;
      rt.Frame(Runtime::kHeadlessFrame);
      const std::string& name = scenes.activeScene()->name();
      if (name != lastScene) {
        std::cout << "[frame " << Time::frameCount << ", " << Time::time << " s] scene \"" << name << "\"\n";
        lastScene = name;
      }
    }
    std::cout << "[frame " << Time::frameCount << ", " << Time::time << " s] done\n";
  }
  if (recorder) recorder->Close(rt.world());
  if (!drift.empty()) {
    std::cerr << "kage: replay drifted: " << drift << "\n";
    return 3;
  }
  return 0;
}

// kage: the command line, window or headless, and the frame loop.
#include <fmt/format.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/play_demo.h"
#include "engine/automation/automation_driver.h"
#include "engine/automation/input_recording.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/platform/ad_overlay.h"
#include "engine/platform/ad_settings.h"
#include "engine/platform/engine_modules.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/sdl_clock.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/video_playback.h"
#include "engine/platform/window.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/game_boot.h"
#include "game/session/game_constants.h"
#include "game/settings/game_settings.h"
#include "game/settings/window_settings.h"

#if __has_include("engine/render/render_bench.h")
#include "engine/render/render_bench.h"
#define KAGE_RENDER_BENCH 1
#endif

namespace fs = std::filesystem;
using namespace kage;

namespace {

// A click or touch for the UI (and for a playing video, which a tap cancels).
void ToUi(const PointerEvent& p) {
  // A full-screen ad takes every press while it is up.
  if (AdOverlay* ads = AdOverlay::Current(); ads && ads->QueuePointer(p)) return;
  if (UiSystem* ui = UiSystem::Current()) ui->QueuePointer(p);
  if (VideoPlayback* video = VideoPlayback::Current()) video->QueuePointer(p);
}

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
  bool offscreen = false;
  bool automation = false;
  std::string script;
  uint64_t seed = 0;
  std::string dataDir;
  std::string scene;
  int64_t frames = -1;
  std::string record;
  std::string replay;
  std::string assetDir;
  std::string screenshot;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool mute = false;
  bool audio = false;
  std::string bench;
  std::string ads;
  bool demo = false;
  // Nothing asked but the game itself: with no display that means the demo.
  bool Plain() const {
    return !automation && script.empty() && frames < 0 && scene.empty() && record.empty() && replay.empty() &&
           screenshot.empty() && bench.empty();
  }
};

// How long an offscreen or headless run goes when no --frames says.
constexpr int64_t kBatchFrames = 600;
constexpr const char* kDemoScript = "demo/level0.jsonl";

// A private folder under the system's temporary one, removed with its contents.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};
// ---- command-line values ------------------------------------------------------

// The numbers as typed: CLI11 would turn "-1", "2^64" or "1e23" into 2^64-1.
struct TypedNumbers {
  std::string seed, frames, width, height;
};

// A decimal whole number in min..max: no sign, exponent, fraction or spaces.
std::optional<uint64_t> WholeNumber(const std::string& text, uint64_t min, uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Why `path` cannot be read as a file, or "" when it can.
std::string Unreadable(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "a folder, not a file";
  std::ifstream in(path);
  if (!in) return std::string("cannot be read (") + std::strerror(errno) + ")";
  return "";
}

// The first bad value on the command line, named with its flag; "" when all are good.
// Checked before anything starts, so a refused command line writes nothing.
std::string CheckCommandLine(const CLI::App& cli, const TypedNumbers& typed, Options& o) {
  auto given = [&](const char* flag) { return cli.get_option(flag)->count() > 0; };
  auto bad = [](const char* flag, const std::string& value, const std::string& why) {
    return std::string(flag) + " " + Quoted(value) + ": " + why;
  };
  struct Number {
    const char* flag;
    const std::string& text;
    uint64_t min, max;
    const char* what;
    std::function<void(uint64_t)> store;
  };
  const Number numbers[] = {
      {"--seed", typed.seed, 0, UINT64_MAX, "a seed", [&](uint64_t v) { o.seed = v; }},
      {"--frames", typed.frames, 0, uint64_t(InputReplayer::kMaxFrame), "a frame count",
       [&](uint64_t v) { o.frames = static_cast<int64_t>(v); }},
      {"--width", typed.width, 16, 16384, "a width in pixels", [&](uint64_t v) { o.width = static_cast<int>(v); }},
      {"--height", typed.height, 16, 16384, "a height in pixels", [&](uint64_t v) { o.height = static_cast<int>(v); }},
  };
  for (const Number& n : numbers) {
    if (!given(n.flag)) continue;
    const auto value = WholeNumber(n.text, n.min, n.max);
    if (!value) return bad(n.flag, n.text, fmt::format("not {} (a whole number from {} to {})", n.what, n.min, n.max));
    n.store(*value);
  }
  // An empty name would quietly mean the default: for --data-dir, the player's own progress.
  const std::pair<const char*, const std::string&> names[] = {
      {"--data-dir", o.dataDir},      {"--script", o.script}, {"--scene", o.scene},
      {"--record", o.record},         {"--replay", o.replay}, {"--asset-dir", o.assetDir},
      {"--screenshot", o.screenshot}, {"--bench", o.bench},   {"--ads", o.ads},
  };
  for (const auto& [flag, value] : names)
    if (given(flag) && value.empty()) return bad(flag, value, "empty (leave the flag out for the default)");
  for (const auto& [flag, value] : {std::pair<const char*, const std::string&>{"--script", o.script},
                                    std::pair<const char*, const std::string&>{"--replay", o.replay}})
    if (given(flag))
      if (std::string why = Unreadable(value); !why.empty()) return bad(flag, value, why);
  for (const auto& [flag, value] : {std::pair<const char*, const std::string&>{"--record", o.record},
                                    std::pair<const char*, const std::string&>{"--screenshot", o.screenshot}}) {
    std::error_code ec;
    if (given(flag) && fs::is_directory(value, ec)) return bad(flag, value, "a folder, not a file");
  }
  return "";
}

// The clear colour while no renderer is built in, so a screenshot shows the pipeline works.
constexpr Color kSky{0.53f, 0.71f, 0.89f, 1.0f};

bool HasModule(const std::string& name) {
  for (const EngineModule& m : EngineModules())
    if (m.name == name) return true;
  return false;
}

// Opens the window the options ask for; null means run headless. A plain
// `kage` on a machine without a display plays the demo offscreen, a
// screenshot request renders offscreen; the demo falls back to headless.
// Exits on any other explicit request that fails.
std::unique_ptr<Window> OpenWindow(Options& o) {
  if (o.headless) return nullptr;
  WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.offscreen = o.offscreen;
  std::string error;
  auto window = Window::Create(wo, error);
  if (window) return window;
  if (!o.offscreen && (!o.screenshot.empty() || !o.bench.empty())) {
    std::cerr << "kage: no window (" << error << "): rendering offscreen\n";
    o.offscreen = wo.offscreen = true;
    window = Window::Create(wo, error);
    if (window) return window;
  }
  if (!o.offscreen && o.Plain()) {
    std::cout << "No window (" << error << "): playing the demo offscreen.\n";
    o.demo = o.offscreen = wo.offscreen = true;
    window = Window::Create(wo, error);
    if (window) return window;
  }
  if (o.demo) {
    std::cout << "No offscreen rendering (" << error << "): playing the demo headless, so no video is written.\n";
  } else if (o.offscreen) {
    std::cerr << "kage: " << error << "\n";
    std::exit(1);
  } else {
    std::cout << "No window (" << error << "): running headless.\n";
  }
  o.headless = true;
  o.offscreen = false;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"Kage: a third-person ninja action game"};
  cli.add_flag("--headless", o.headless, "No window, no GPU, null audio, fixed frame time");
  cli.add_flag("--automation", o.automation, "Read JSON requests on standard input (headless unless --offscreen)");
  cli.add_option("--script", o.script, "Run the automation requests in FILE, answers on standard output");
  TypedNumbers typed;
  cli.add_option("--seed", typed.seed, "Seed of the random generator (0 to 2^64-1)");
  cli.add_option("--data-dir", o.dataDir, "Folder of the saved progress (default: $XDG_DATA_HOME/kage)");
  cli.add_option("--scene", o.scene, "Start in this scene instead of the start scene");
  cli.add_option("--frames", typed.frames, "Run this many frames (at most 10^9), then exit");
  cli.add_option("--record", o.record, "Record the input of this run to FILE");
  cli.add_option("--replay", o.replay, "Replay the input recorded in FILE; stops if the world drifts");
  cli.add_option("--asset-dir", o.assetDir, "Folder of the game's assets");
  cli.add_flag("--offscreen", o.offscreen, "Render without a display (SDL offscreen driver, Mesa EGL)");
  cli.add_option("--screenshot", o.screenshot, "After the last frame, write it to FILE as PNG");
  cli.add_option("--width", typed.width, "Window width in pixels (16 to 16384)");
  cli.add_option("--height", typed.height, "Window height in pixels (16 to 16384)");
  cli.add_flag("--fullscreen", o.fullscreen, "Start fullscreen (F11 toggles)");
  cli.add_flag("--mute", o.mute, "No sound device, even in a window");
  cli.add_flag("--audio", o.audio, "With --offscreen: play sound on the default device");
  cli.add_option("--ads", o.ads, "Ad settings FILE: identifiers, fill, readiness delays and failures");
  cli.add_option("--bench", o.bench, "Run the named benchmark (render, level0) and exit");
  CLI::Option* demoFlag = cli.add_flag("--demo", o.demo,
                                       "Play the demo offscreen: plain lines, then screenshots and a video in a new "
                                       "folder (with --headless: the lines only)");
  for (const char* other : {"--automation", "--script", "--scene", "--frames", "--record", "--replay", "--screenshot",
                            "--bench", "--offscreen"})
    demoFlag->excludes(other);
  CLI11_PARSE(cli, argc, argv);
  if (std::string bad = CheckCommandLine(cli, typed, o); !bad.empty()) {
    std::cerr << "kage: " << bad << "\n";
    return 2;
  }

  if (o.headless && o.offscreen) {
    std::cerr << "kage: --headless and --offscreen exclude each other\n";
    return 2;
  }
  if (o.headless && (!o.screenshot.empty() || !o.bench.empty())) {
    std::cerr << "kage: " << (o.bench.empty() ? "--screenshot" : "--bench") << " needs a window or --offscreen\n";
    return 2;
  }
  // The automation driver runs headless unless asked to render offscreen (then screenshots work).
  if (!o.script.empty()) o.automation = true;
  if (o.automation && !o.offscreen) o.headless = true;
  // The demo renders offscreen even where there is a display: it is something to watch later.
  if (o.demo && !o.headless) o.offscreen = true;

  std::optional<InputReplayer> replayer;
  if (!o.replay.empty()) {
    replayer.emplace();
    std::string error;
    if (!replayer->Open(o.replay, error)) {
      std::cerr << "kage: --replay " << Quoted(o.replay) << ": " << error << "\n";
      return 2;
    }
    o.seed = replayer->seed();
    o.scene = replayer->startScene();
  }

  RuntimeOptions ro;
  ro.seed = o.seed;
  ro.assetRoot = FindAssetRoot(o.assetDir);
  if (!fs::exists(ro.assetRoot / "scenes")) {
    std::cerr << "kage: no assets found at " << ro.assetRoot << " (use --asset-dir)\n";
    return 2;
  }
  std::unique_ptr<Window> window = OpenWindow(o);
  // --demo, or a plain headless run, plays the demo: level 0 from the menu
  // into the next level, on throwaway progress so a player's own is never touched.
  std::optional<TempDir> demoData;
  const fs::path playerData = o.dataDir.empty() ? KeyValueStore::DefaultDirectory() : fs::path(o.dataDir);
  const bool haveDemo = fs::exists(ro.assetRoot / kDemoScript);
  if (o.demo && !haveDemo) {
    std::cerr << "kage: no demo script at " << (ro.assetRoot / kDemoScript).string() << "\n";
    return 2;
  }
  const bool demo = o.demo || (!window && o.Plain() && haveDemo);
  if ((demo || o.bench == "level0") && o.dataDir.empty()) o.dataDir = demoData.emplace("kage-demo").path().string();
  ro.dataDir = o.dataDir;
  ro.headless = !window;
  ro.offscreen = window && o.offscreen;
  ro.deterministicLoads = !window || o.offscreen || !o.record.empty() || !o.replay.empty();
  ro.openAlAudio = window && (o.offscreen ? o.audio : !o.mute);
  if (window) {
    ro.width = window->width();
    ro.height = window->height();
  }
  // Standard output carries the automation answers; keep the log on standard error only.
  Runtime rt(ro);
  if (window) {
    if (UiSystem* ui = UiSystem::Current()) ui->SetScreenSize(window->width(), window->height());
    window->onResized = [](int w, int h) {
      if (UiSystem* ui = UiSystem::Current()) ui->SetScreenSize(w, h);
    };
  }
  GameConstants::LoadSettings(ro.assetRoot / "settings" / "addresses.json");
  ConfigureAds(o.ads, ro.assetRoot / "settings" / "ads.json");
  SceneManager& scenes = rt.world().sceneManager();
  scenes.SetBuildList(GameBuildList());
  if (!o.bench.empty()) {
#ifdef KAGE_RENDER_BENCH
    if (o.bench == "render" || o.bench == "level0") {
      RenderBenchOptions bench;
      if (!o.offscreen) bench.present = [&] { window->Swap(); };
      if (!o.scene.empty()) bench.scene = o.scene;
      if (o.bench == "level0") bench.script = ro.assetRoot / "bench" / "level0.jsonl";
      if (o.frames > 0) bench.frames = static_cast<int>(std::min<int64_t>(o.frames, INT_MAX));
      return RunRenderBench(rt, bench);
    }
#endif
    std::cerr << "kage: unknown benchmark \"" << o.bench << "\"\n";
    return 2;
  }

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
  if (replayer)
    rt.beforeFrame = [&] {
      replayer->BeforeFrame(rt.input());
      // Clicks and touches reach the UI beside the input system, so the replay hands them over itself.
      if (window && replayer->hover()) window->SetReplayedMousePoint(*replayer->hover());
      for (const PointerEvent& p : replayer->pointers()) ToUi(p);
    };
  // Until a renderer is built in, every rendered frame is the sky.
  const bool clearFrames = window && !HasModule("render");
  rt.afterFrame = [&] {
    if (clearFrames) window->Clear(kSky);
    if (recorder) {
      recorder->NoteHover(window ? window->MousePoint() : std::nullopt);
      recorder->AfterFrame(rt.input(), rt.world());
    }
    if (replayer && drift.empty() && !replayer->AfterFrame(rt.world(), drift)) rt.RequestQuit();
  };

  int status = 0;
  if (demo) {
    status = PlayDemo(rt, window.get(), ro.assetRoot / kDemoScript, playerData);
  } else if (o.automation) {
    AutomationDriver driver(rt);
    // Offscreen frames are never swapped: the last one stays in the back buffer for screenshots.
    if (window)
      driver.screenshot = [&](const std::string& file, std::string& error) {
        return Screenshot::Save(*window, file, error);
      };
    if (o.script.empty()) {
      driver.Run(std::cin, std::cout);
    } else {
      std::ifstream script(o.script);
      if (!script) {
        std::cerr << "kage: cannot read " << o.script << "\n";
        return 2;
      }
      driver.Run(script, std::cout);
    }
  } else {
    // A window plays until closed; a replay runs to its end; --frames cuts either short.
    const bool windowed = window && !o.offscreen;
    int64_t frames = o.frames >= 0 ? o.frames : (replayer || windowed) ? INT64_MAX : kBatchFrames;
    // Recordings replay frame for frame only at the fixed frame time; offscreen runs are batch jobs.
    const bool fixedDelta = !windowed || recorder || replayer;
    std::optional<SdlInput> sdl;
    if (windowed) {
      sdl.emplace([&](const InputEvent& e) { rt.input().Queue(e); });
      sdl->onPointer = [&](const PointerEvent& p) {
        if (recorder) recorder->NotePointer(p);
        ToUi(p);
      };
      sdl->SetInputEnabled(!replayer);
    }
    SdlClock clock;
    std::string lastScene;
    WindowSettings windowSettings(windowed ? window.get() : nullptr, o.fullscreen);
    for (int64_t i = 0; i < frames && !rt.quitRequested(); ++i) {
      windowSettings.Apply();
      if (replayer && replayer->finished()) break;
      if (sdl) sdl->Poll(window.get());
      if (window && window->closeRequested()) break;
      const double delta = clock.Tick();
      rt.Frame(fixedDelta ? Runtime::kHeadlessFrame : delta);
      const std::string& name = scenes.activeScene()->name();
      if (name != lastScene) {
        std::cout << "[frame " << Time::frameCount << ", " << Time::time << " s] scene \"" << name << "\"\n";
        lastScene = name;
      }
      if (!window) continue;
      const bool last = i + 1 >= frames || rt.quitRequested() || (replayer && replayer->finished());
      if (last && !o.screenshot.empty()) {
        std::string error;
        if (Screenshot::Save(*window, o.screenshot, error))
          std::cout << "screenshot " << o.screenshot << " (" << window->width() << "x" << window->height() << ")\n";
        else {
          std::cerr << "kage: " << error << "\n";
          status = 1;
        }
      }
      window->Swap();
      // A hidden window gets no vsync; don't spin. Fixed-step frames keep real time at 60 a second.
      if (windowed)
        clock.WaitSinceTick(window->minimized() ? 1.0 / 20.0
                            : fixedDelta        ? Runtime::kHeadlessFrame
                                                : std::max(1.0 / 240.0, GameSettings::FrameInterval()));
    }
    std::cout << "[frame " << Time::frameCount << ", " << Time::time << " s] done\n";
  }
  if (recorder) recorder->Close(rt.world());
  if (!drift.empty()) {
    std::cerr << "kage: replay drifted: " << drift << "\n";
    return 3;
  }
  return status;
}

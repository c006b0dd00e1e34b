#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kage {

class AudioSystem;
class EngineSystem;
class InputSystem;
class World;

struct RuntimeOptions {
  bool headless = true;
  uint64_t seed = 0;
  std::filesystem::path assetRoot = "assets";
  std::filesystem::path dataDir;  // empty: the default data folder
  bool openAlAudio = false;       // false: the null backend
  bool offscreen = false;         // render without a display
  // Background loads land on a frame set by the inputs alone; only a live
  // window that records nothing may load at the loader thread's own pace.
  bool deterministicLoads = true;
  int width = 1280;
  int height = 720;
};

// Owns one running game: the world and the engine systems that plug into its frame.
class Runtime {
 public:
  static constexpr double kHeadlessFrame = 1.0 / 60.0;

  explicit Runtime(const RuntimeOptions& options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  World& world() { return *world_; }
  InputSystem& input() { return *input_; }
  AudioSystem& audio() { return *audio_; }
  const RuntimeOptions& options() const { return options_; }

  // One frame; headless runs always pass kHeadlessFrame so a run is reproducible.
  void Frame(double realDelta);
  int64_t frame() const;
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  static Runtime* Current();

  // Called around every frame: replay feeds input before, recording reads it after.
  std::function<void()> beforeFrame;
  std::function<void()> afterFrame;

 private:
  class InputStage;
  RuntimeOptions options_;
  std::unique_ptr<InputSystem> input_;
  std::unique_ptr<InputStage> inputStage_;
  std::unique_ptr<World> world_;
  std::unique_ptr<AudioSystem> audio_;
  std::vector<std::unique_ptr<EngineSystem>> modules_;
  bool quit_ = false;
};

}  // namespace kage

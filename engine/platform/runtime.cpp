/*
 * Builds and tears down one running game and drives it a frame at a time. The constructor sets the
 * process-wide state first (time, random seed, asset root, data folder), then input, world and
 * audio, and lastly the registered modules, which receive the world. The world is handed plain
 * pointers to its systems while Runtime owns them, so the destructor takes the world down first.
 */
#include "engine/platform/runtime.h"

#include "engine/assets/assets.h"
#include "engine/assets/scene_loader.h"
#include "engine/audio/audio_system.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/engine_modules.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/player_bindings.h"

namespace kage {
namespace {
Runtime* gRuntime = nullptr;
}

class Runtime::InputStage : public EngineSystem {
 public:
  explicit InputStage(InputSystem& in) : in_(in) {}
  void BeginFrame() override { in_.BeginFrame(); }

 private:
  InputSystem& in_;
};

Runtime::Runtime(const RuntimeOptions& options) : options_(options) {
  Time::Reset();
  Random::InitState(options.seed);
  Assets::SetRoot(options.assetRoot);
  if (!options.dataDir.empty()) KeyValueStore::SetDirectory(options.dataDir);
  input_ = std::make_unique<InputSystem>();
  // A test's bare headless world never reads the player's own keys.
  const bool playerKeys = !options.dataDir.empty() || !options.headless;
  // Reads the store's directory, so the data folder has to be set by now. Headless with an empty
  // dataDir passes an empty path and gets the shipped bindings alone; a windowed run with an empty
  // dataDir uses the store's own folder.
  PlayerBindings::LoadInto(*input_, options.assetRoot / "input" / "bindings.json",
                           playerKeys ? KeyValueStore::Default().Directory() : std::filesystem::path());
  Input::current = input_.get();
  inputStage_ = std::make_unique<InputStage>(*input_);
  world_ = std::make_unique<World>();
  world_->AddSystem(inputStage_.get(), -100);
  audio_ = std::make_unique<AudioSystem>(options.openAlAudio && !options.headless ? AudioBackendKind::OpenAL
                                                                                  : AudioBackendKind::Null);
  world_->AddSystem(audio_.get(), 100);
  world_->sceneManager().SetDefaultBuilder(SceneLoader::FileBuilder());
  world_->sceneManager().SetDeterministicLoads(options.deterministicLoads);
  // Set before the modules are created, so a factory can already call Current().
  gRuntime = this;
  ModuleContext context{options_, *world_};
  for (const EngineModule& m : EngineModules())
    if (auto system = m.create(context)) {
      world_->AddSystem(system.get(), m.order);
      modules_.push_back(std::move(system));
    }
}

Runtime::~Runtime() {
  world_.reset();  // behaviours leave their systems before the systems go
  modules_.clear();
  audio_.reset();
  Input::current = nullptr;
  // A Runtime built later has taken the pointer over, and destroying this one must leave it.
  if (gRuntime == this) gRuntime = nullptr;
}

Runtime* Runtime::Current() { return gRuntime; }

void Runtime::Frame(double realDelta) {
  if (beforeFrame) beforeFrame();
  world_->Frame(realDelta);
  if (afterFrame) afterFrame();
}

int64_t Runtime::frame() const { return Time::frameCount; }

}  // namespace kage

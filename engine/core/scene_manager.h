#pragma once
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kage {

class GameObject;
class Scene;
class World;

// Progress of a background scene load. progress reaches 0.9 when the scene is
// built (with deterministic loads: at the end of the frame it was asked in)
// and 1 once it is active.
struct AsyncOperation {
  std::atomic<float> progress{0.0f};
  std::atomic<bool> isDone{false};
  std::string error;  // set (main thread) when the load failed
};

class SceneManager {
 public:
  // Builds a scene object tree (not running). May run on a loader thread.
  using Builder = std::function<std::unique_ptr<Scene>(const std::string& name, int buildIndex, std::string& error)>;

  explicit SceneManager(World& world);
  ~SceneManager();

  // Index in this list is the build index; index 0 is the start scene.
  void SetBuildList(std::vector<std::string> names);
  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;
  // Code-built scenes (tests, demos) take precedence over files.
  void RegisterScene(const std::string& name, Builder builder);
  // The default builder reads assets/scenes/<name>.json.
  void SetDefaultBuilder(Builder builder) { defaultBuilder_ = std::move(builder); }

  Scene* activeScene() const { return active_.get(); }
  Scene* persistentScene() const { return persistent_.get(); }
  // Where finds look: the active scene, then the objects that survive loads.
  std::vector<Scene*> SearchOrder() const;

  // Switches at the end of the current frame.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Builds off the main thread. Activates at the end of the frame it is ready
  // in, or with deterministic loads at the end of the frame after the one it
  // was asked in, the main thread waiting for the build if need be.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // On in every run that must repeat itself from its inputs (headless,
  // offscreen, recording, replaying): thread timing then never moves a frame.
  void SetDeterministicLoads(bool on) { deterministicLoads_ = on; }
  bool deterministicLoads() const { return deterministicLoads_; }
  // Builds and activates at once (boot, tests). False (and logged) on failure.
  bool LoadSceneNow(std::string_view name);

  void MakePersistent(GameObject* obj);
  // Frame phase 8.
  void EndFrame();
  void UnloadAll();
  uint64_t scenesLoaded() const { return scenesLoaded_; }

 private:
  struct AsyncLoad;
  std::unique_ptr<Scene> Build(const std::string& name, std::string& error) const;
  void Activate(std::unique_ptr<Scene> scene);
  bool Due(AsyncLoad& load);
  void Finish(AsyncLoad& load);

  World& world_;
  std::vector<std::string> buildList_;
  std::map<std::string, Builder, std::less<>> registered_;
  Builder defaultBuilder_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pendingLoad_;
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    std::future<std::pair<std::unique_ptr<Scene>, std::string>> future;
    int endFrames = 0;  // frame ends seen since it was asked for
  };
  std::vector<AsyncLoad> async_;
  uint64_t scenesLoaded_ = 0;
  bool deterministicLoads_ = false;
};

}  // namespace kage

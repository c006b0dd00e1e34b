/*
 * Holds one active scene and one persistent scene, and replaces the active one at frame end or at
 * once. LoadScene only records a name and LoadSceneAsync starts a build on another thread;
 * EndFrame picks up both. Every successful load ends in Activate, which tears down the old tree,
 * installs the new scene and wakes its roots through the World. A failed build is logged and
 * leaves the active scene in place.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace kage {

SceneManager::SceneManager(World& world)
    : world_(world),
      active_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
  // The empty starting scene counts as running, so there is an active scene to work with before
  // the first load.
  active_->running_ = true;
  persistent_->running_ = true;
}

SceneManager::~SceneManager() {
  // The build tasks use this manager through their captured this, so they must end before its
  // members go.
  for (auto& a : async_)
    if (a.future.valid()) a.future.wait();
}

void SceneManager::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::RegisterScene(const std::string& name, Builder builder) { registered_[name] = std::move(builder); }

std::vector<Scene*> SceneManager::SearchOrder() const { return {active_.get(), persistent_.get()}; }

// Holds one request: a second call in the same frame replaces the first, and an empty name means
// none is pending.
void SceneManager::LoadScene(std::string_view name) { pendingLoad_ = std::string(name); }

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("no scene at build index {}", buildIndex);
    return;
  }
  LoadScene(buildList_[buildIndex]);
}

std::unique_ptr<Scene> SceneManager::Build(const std::string& name, std::string& error) const {
  int index = BuildIndexOf(name);
  // A registered builder wins even when the name is not in the build list; it then receives index
  // -1.
  if (auto it = registered_.find(name); it != registered_.end()) return it->second(name, index, error);
  if (index < 0 && registered_.find(name) == registered_.end()) {
    error = "scene \"" + name + "\" is not in the build list";
    return nullptr;
  }
  if (!defaultBuilder_) {
    error = "no scene builder for \"" + name + "\"";
    return nullptr;
  }
  return defaultBuilder_(name, index, error);
}

bool SceneManager::LoadSceneNow(std::string_view nameView) {
  std::string name(nameView), error;
  std::unique_ptr<Scene> scene;
  // A builder that throws is handled like one that returns null: scene stays empty and the
  // exception text becomes the logged error.
  try {
    scene = Build(name, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!scene) {
    Log::Error("scene \"{}\" failed to load: {}", name, error);
    return false;
  }
  Activate(std::move(scene));
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view nameView) {
  auto op = std::make_shared<AsyncOperation>();
  std::string name(nameView);
  AsyncLoad load;
  load.name = name;
  load.op = op;
  // A deterministic load reports progress by frames, never by the thread's pace.
  const bool threadProgress = !deterministicLoads_;
  // The async policy forces a real thread; a deferred task would never report ready to the
  // zero-second poll in Due. The task shares ownership of op, so the caller may drop its handle
  // early.
  load.future = std::async(std::launch::async, [this, name, op, threadProgress]() {
    std::string error;
    std::unique_ptr<Scene> scene;
    try {
      scene = Build(name, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (scene && threadProgress) op->progress = 0.9f;
    return std::make_pair(std::move(scene), error);
  });
  async_.push_back(std::move(load));
  return op;
}

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
  if (active_) {
    // The old scene's behaviours see OnDisable and OnDestroy before it goes.
    for (Transform* t : std::vector<Transform*>(active_->RootTransforms())) world_.DestroyImmediate(t->gameObject());
    // Flushed while the old scene still exists, since the assignment below frees it.
    world_.FlushDestroyQueue(true);
  }
  active_ = std::move(scene);
  active_->running_ = true;
  scenesLoaded_++;
  // Roots are collected before any of them wakes, so changes to the root list during activation do
  // not disturb this pass.
  std::vector<GameObject*> roots;
  for (Transform* t : active_->RootTransforms()) roots.push_back(t->gameObject());
  world_.ActivateObjects(roots);
}

bool SceneManager::Due(AsyncLoad& load) {
  if (!deterministicLoads_) return load.future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  // A load asked for in frame N counts 1 at the end of N and shows 0.9, then counts 2 at the end
  // of N+1 and is due, whether or not its build has finished.
  if (++load.endFrames >= 2) return true;
  load.op->progress = 0.9f;
  return false;
}

void SceneManager::Finish(AsyncLoad& load) {
  auto [scene, error] = load.future.get();  // waits for a build still running
  if (scene) {
    Activate(std::move(scene));
  } else {
    // Written before isDone is set, so code that sees isDone can read the error.
    load.op->error = error;
    Log::Error("scene \"{}\" failed to load: {}", load.name, error);
  }
  load.op->progress = 1.0f;
  load.op->isDone = true;
}

void SceneManager::EndFrame() {
  // Taken out first: a load asked for while a scene activates starts counting next frame.
  std::vector<AsyncLoad> due;
  for (auto it = async_.begin(); it != async_.end();) {
    if (Due(*it)) {
      due.push_back(std::move(*it));
      it = async_.erase(it);
    } else {
      ++it;
    }
  }
  for (AsyncLoad& load : due) Finish(load);
  // Runs after the async loads, so when both fall in one frame the scene named by LoadScene ends
  // up active.
  if (!pendingLoad_.empty()) {
    std::string name;
    // Emptied before loading, so a LoadScene call made during activation is kept for the next
    // frame end.
    name.swap(pendingLoad_);
    LoadSceneNow(name);
  }
}

void SceneManager::MakePersistent(GameObject* obj) {
  // The whole tree moves, because a child cannot live in a different scene from its root.
  Transform* root = obj->transform()->root();
  if (root->gameObject()->scene() == persistent_.get()) return;
  root->gameObject()->MoveToScene(persistent_.get());
}

void SceneManager::UnloadAll() {
  // Running builds are waited for and their results dropped without being activated.
  for (auto& a : async_)
    if (a.future.valid()) a.future.wait();
  async_.clear();
  for (Scene* s : {active_.get(), persistent_.get()}) {
    if (!s) continue;
    for (Transform* t : std::vector<Transform*>(s->RootTransforms())) world_.DestroyImmediate(t->gameObject());
  }
  world_.FlushDestroyQueue(true);
}

}  // namespace kage

#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scratch_vectors.h"
#include "engine/math/math.h"

namespace kage {

class Behaviour;
class Component;
class GameObject;
class SceneManager;
class Transform;

// Engine modules plug into the frame here (input, physics, animation, audio, render).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}            // 1: platform events become this frame's input
  virtual void FixedStep(float /*dt*/) {} // 2: after FixedUpdate of all behaviours
  virtual void Animate(float /*dt*/) {}   // 5: state machines, root motion, IK
  virtual void PresentFrame() {}          // 7: tweens, UI layout, render
  virtual void EndFrame() {}              // 8: before the destroy queue runs
};

// The running game: scenes, the behaviour lists, routines and the frame loop.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();

  // Lower order runs first within each phase.
  void AddSystem(EngineSystem* system, int order = 0);
  void RemoveSystem(EngineSystem* system);

  // One whole frame. realDelta is the wall-clock time since the last frame.
  void Frame(double realDelta);
  int64_t FixedStepsLastFrame() const { return fixedStepsLastFrame_; }

  SceneManager& sceneManager() { return *sceneManager_; }

  // Lifecycle plumbing used by GameObject, Behaviour and SceneManager.
  void ActivateSubtree(GameObject& root);
  // Wakes several trees as one batch, so execution order holds across them.
  void ActivateObjects(const std::vector<GameObject*>& roots);
  void DeactivateSubtree(GameObject& root);
  void BehaviourEnabled(Behaviour& b);
  void BehaviourDisabled(Behaviour& b);
  void QueueDestroy(GameObject* obj, float delay);
  void QueueDestroy(Component* c, float delay);
  void DestroyImmediate(GameObject* obj);
  // Runs the destroy queue now (end of frame, scene unload).
  void FlushDestroyQueue(bool everything = false);

  uint64_t StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(uint64_t id);
  void StopRoutinesOf(const Behaviour* owner);
  void StopRoutinesOn(const GameObject* obj);
  size_t RoutineCount() const;

 private:
  struct RoutineRecord;
  struct Pending {
    Ref<Object> target;
    bool isObject;
    double when;
  };
  void Flush();
  void RunPendingStarts();
  template <typename F>
  void ForEachLive(uint8_t hook, F&& f);
  void TickRoutines();
  void DestroyObjectNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void RunDestroyHooks(GameObject& obj);

  std::unique_ptr<SceneManager> sceneManager_;
  std::vector<std::pair<int, EngineSystem*>> systems_;
  std::vector<Behaviour*> live_;
  std::vector<Behaviour*> pendingLive_;
  std::vector<Behaviour*> mergedLive_;  // Flush's merge target, kept for its capacity
  // Indices into live_ of the behaviours with each per-frame hook (fixed,
  // update, late), rebuilt by Flush: most live behaviours are renderers and
  // colliders with none, and the hook passes need not visit them.
  std::array<std::vector<uint32_t>, 3> hooked_;
  // Lists for (de)activation and destruction, which nest: an Awake may activate
  // other objects, an OnDestroy destroy more.
  ScratchVectors<GameObject*> objectScratch_;
  ScratchVectors<Behaviour*> behaviourScratch_;
  ScratchVectors<Ref<Behaviour>> refScratch_;
  ScratchVectors<Pending> pendingScratch_;
  bool liveDirty_ = false;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  // Ended routines' records, kept for the next start so steady play does not allocate.
  std::vector<std::unique_ptr<RoutineRecord>> spareRoutines_;
  std::vector<std::unique_ptr<RoutineRecord>> finishedRoutines_;
  uint64_t nextRoutineId_ = 1;
  std::vector<Pending> destroyQueue_;
  double accumulator_ = 0.0;
  int64_t fixedStepsLastFrame_ = 0;
  World* previous_ = nullptr;
};

// Scene-graph helpers in the style game code expects.
void Destroy(GameObject* obj, float delay = 0.0f);
void Destroy(Component* c, float delay = 0.0f);
void DontDestroyOnLoad(GameObject* obj);
// Copies a template (or any object) tree into the active scene.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace kage

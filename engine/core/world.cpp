#include "engine/core/world.h"

#include <algorithm>
#include <bit>
#include <exception>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace kage {
namespace {

World* gCurrent = nullptr;

// A hook that throws is logged and skipped; one bad behaviour must not stop the game.
template <typename F>
void SafeCall(Behaviour& b, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{} of {} on {} threw: {}", hook, b.Type() ? "behaviour" : "component", b.gameObject()->Path(),
               e.what());
  }
}

bool RunsBefore(const Behaviour* a, const Behaviour* b) {
  int oa = a->executionOrder(), ob = b->executionOrder();
  if (oa != ob) return oa < ob;
  return a->sequence() < b->sequence();
}

void CollectBehaviours(GameObject& obj, std::vector<Behaviour*>& out) {
  for (const auto& c : obj.components())
    if (auto* b = c->AsBehaviour()) out.push_back(b);
  for (Transform* child : obj.transform()->children()) CollectBehaviours(*child->gameObject(), out);
}

void CollectObjects(GameObject& obj, std::vector<GameObject*>& out) {
  out.push_back(&obj);
  for (Transform* child : obj.transform()->children()) CollectObjects(*child->gameObject(), out);
}

}  // namespace

struct World::RoutineRecord {
  uint64_t id;
  Routine routine;
  Ref<Behaviour> owner;
  const GameObject* object;
  bool dead = false;
  bool running = false;  // inside its body (or a child's) right now
};

namespace {

// Marks a routine stopped. Its frame goes at once, so its locals never outlive
// the object, unless it is running: then it goes once it next suspends.
template <typename Record>
void Kill(Record& r, std::vector<Routine>& doomed) {
  r.dead = true;
  if (!r.running && r.routine.Valid()) doomed.push_back(std::move(r.routine));
}

}  // namespace

World::World() : sceneManager_(std::make_unique<SceneManager>(*this)) {
  previous_ = gCurrent;
  gCurrent = this;
}

World::~World() {
  sceneManager_->UnloadAll();
  FlushDestroyQueue(true);
  routines_.clear();
  spareRoutines_.clear();
  sceneManager_.reset();
  gCurrent = previous_;
}

World* World::Current() { return gCurrent; }

void World::AddSystem(EngineSystem* system, int order) {
  systems_.emplace_back(order, system);
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void World::RemoveSystem(EngineSystem* system) {
  std::erase_if(systems_, [&](const auto& p) { return p.second == system; });
}

// ---- frame ---------------------------------------------------------------

// The frame, in order:
//  1. platform events become this frame's input; presses also latch for the next fixed step
//  2. while the accumulator holds a fixed step: FixedUpdate of all, physics step, contact dispatch
//  3. Start for new behaviours, then Update of all
//  4. routines whose wait is over resume
//  5. animation: state machines, root motion, IK
//  6. LateUpdate of all
//  7. tweens, UI layout, render
//  8. end of frame: destroy queue, scene switch
void World::Frame(double realDelta) {
  World* outer = gCurrent;
  gCurrent = this;
  realDelta = std::max(0.0, realDelta);
  Time::frameCount++;
  Time::realtimeSinceStartup += realDelta;
  double unscaled = std::min(realDelta, static_cast<double>(Time::kMaximumDeltaTime));
  double scaled = unscaled * std::max(0.0f, Time::timeScale);
  Time::unscaledDeltaTime = static_cast<float>(unscaled);
  Time::deltaTime = static_cast<float>(scaled);
  Time::timeAsDouble += scaled;
  Time::time = static_cast<float>(Time::timeAsDouble);

  for (auto& [order, s] : systems_) s->BeginFrame();

  RunPendingStarts();
  accumulator_ += scaled;
  fixedStepsLastFrame_ = 0;
  const double step = Time::fixedDeltaTime;
  while (accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    fixedStepsLastFrame_++;
    Time::fixedStepCount++;
    Time::fixedTime += Time::fixedDeltaTime;
    Time::inFixedTimeStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    Time::time = Time::fixedTime;
    ForEachLive(Behaviour::kHookFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); });
    for (auto& [order, s] : systems_) s->FixedStep(Time::fixedDeltaTime);
    Time::inFixedTimeStep = false;
    RunPendingStarts();
  }
  Time::deltaTime = static_cast<float>(scaled);
  Time::time = static_cast<float>(Time::timeAsDouble);

  RunPendingStarts();
  ForEachLive(Behaviour::kHookUpdate, [](Behaviour& b) { b.Update(); });
  TickRoutines();
  for (auto& [order, s] : systems_) s->Animate(Time::deltaTime);
  ForEachLive(Behaviour::kHookLateUpdate, [](Behaviour& b) { b.LateUpdate(); });
  for (auto& [order, s] : systems_) s->PresentFrame();
  for (auto& [order, s] : systems_) s->EndFrame();
  FlushDestroyQueue();
  sceneManager_->EndFrame();
  gCurrent = outer ? outer : this;
}

template <typename F>
void World::ForEachLive(uint8_t hook, F&& f) {
  Flush();
  // Index loop: hooks may enable (appended to pending) or disable (nulled) behaviours.
  // One enabled after this frame's Start pass waits for its Start next frame.
  const std::vector<uint32_t>& hooked = hooked_[std::countr_zero(hook)];
  for (size_t n = 0; n < hooked.size(); ++n) {
    Behaviour* b = live_[hooked[n]];
    if (!b || !b->started_) continue;
    SafeCall(*b, "hook", [&] { f(*b); });
  }
}

void World::Flush() {
  if (!liveDirty_ && pendingLive_.empty()) return;
  std::erase(live_, nullptr);
  if (!pendingLive_.empty()) {
    std::sort(pendingLive_.begin(), pendingLive_.end(), RunsBefore);
    mergedLive_.clear();
    mergedLive_.reserve(live_.size() + pendingLive_.size());
    std::merge(live_.begin(), live_.end(), pendingLive_.begin(), pendingLive_.end(), std::back_inserter(mergedLive_),
               RunsBefore);
    live_.swap(mergedLive_);
    pendingLive_.clear();
  }
  for (auto& list : hooked_) list.clear();
  for (size_t i = 0; i < live_.size(); ++i) {
    live_[i]->listIndex_ = static_cast<int32_t>(i);
    for (size_t k = 0; k < hooked_.size(); ++k)
      if (live_[i]->hooks() & (1u << k)) hooked_[k].push_back(static_cast<uint32_t>(i));
  }
  liveDirty_ = false;
}

void World::RunPendingStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    std::vector<Behaviour*> ordered;
    for (auto& r : batch)
      if (Behaviour* b = r.Get()) ordered.push_back(b);
    std::stable_sort(ordered.begin(), ordered.end(), RunsBefore);
    for (Behaviour* b : ordered) {
      if (b->started_ || !b->live_) continue;
      b->started_ = true;
      SafeCall(*b, "Start", [&] { b->Start(); });
    }
  }
}

// ---- lifecycle -----------------------------------------------------------

void World::BehaviourEnabled(Behaviour& b) {
  if (b.live_) return;
  b.live_ = true;
  if (b.listIndex_ < 0) {
    b.listIndex_ = -2;  // pending
    pendingLive_.push_back(&b);
  }
  SafeCall(b, "OnEnable", [&] { b.OnEnable(); });
  if (!b.started_ && b.live_) pendingStart_.emplace_back(&b);
}

void World::BehaviourDisabled(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  if (b.listIndex_ >= 0) {
    live_[b.listIndex_] = nullptr;
    liveDirty_ = true;
  } else if (b.listIndex_ == -2) {
    std::erase(pendingLive_, &b);
  }
  b.listIndex_ = -1;
  SafeCall(b, "OnDisable", [&] { b.OnDisable(); });
}

void World::ActivateSubtree(GameObject& root) {
  auto roots = objectScratch_.Take();
  roots->push_back(&root);
  ActivateObjects(*roots);
}

void World::ActivateObjects(const std::vector<GameObject*>& roots) {
  auto list = behaviourScratch_.Take();
  for (GameObject* root : roots)
    if (root->scene() && root->scene()->running() && root->activeInHierarchy()) CollectBehaviours(*root, *list);
  // Sequences are unique, so the order is total: sort needs no buffer, unlike stable_sort.
  std::sort(list->begin(), list->end(), RunsBefore);
  auto refs = refScratch_.Take();
  refs->assign(list->begin(), list->end());
  // An earlier Awake may deactivate or destroy later objects; check each one as we reach it.
  for (auto& r : *refs) {
    Behaviour* b = r.Get();
    // Objects already on their way out (destroyed by an earlier Awake) never wake.
    if (!b || b->IsMarkedForDestroy() || b->gameObject()->IsMarkedForDestroy() || !b->gameObject()->activeInHierarchy())
      continue;
    if (!b->awakened_) {
      b->awakened_ = true;
      SafeCall(*b, "Awake", [&] { b->Awake(); });
    }
    b = r.Get();
    if (b && b->enabled_ && b->gameObject()->activeInHierarchy() && !b->IsMarkedForDestroy() &&
        !b->gameObject()->IsMarkedForDestroy())
      BehaviourEnabled(*b);
  }
}

void World::DeactivateSubtree(GameObject& root) {
  auto objs = objectScratch_.Take();
  CollectObjects(root, *objs);
  for (GameObject* o : *objs) {
    if (o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (auto* b = c->AsBehaviour()) BehaviourDisabled(*b);
    StopRoutinesOn(o);
  }
}

void World::QueueDestroy(GameObject* obj, float delay) {
  if (!obj || obj->markedForDestroy_) return;
  if (delay <= 0.0f) {
    // The whole subtree goes: finds must skip the children too from now on.
    auto objs = objectScratch_.Take();
    CollectObjects(*obj, *objs);
    for (GameObject* o : *objs) o->markedForDestroy_ = true;
  }
  destroyQueue_.push_back({Ref<Object>(obj), true, Time::timeAsDouble + std::max(0.0f, delay)});
}

void World::QueueDestroy(Component* c, float delay) {
  if (!c || c->markedForDestroy_) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Warning("a Transform cannot be destroyed on its own ({})", c->gameObject()->Path());
    return;
  }
  if (delay <= 0.0f) c->markedForDestroy_ = true;
  destroyQueue_.push_back({Ref<Object>(c), false, Time::timeAsDouble + std::max(0.0f, delay)});
}

void World::FlushDestroyQueue(bool everything) {
  // Delays are float seconds (0.1f is a shade over 0.1), so allow a microsecond.
  constexpr double kSlack = 1e-6;
  // Hooks run here may queue more destroys; keep going until nothing due is left.
  for (int guard = 0; guard < 64; ++guard) {
    auto due = pendingScratch_.Take();
    auto later = pendingScratch_.Take();
    for (auto& p : destroyQueue_) (everything || p.when <= Time::timeAsDouble + kSlack ? *due : *later).push_back(p);
    destroyQueue_.swap(*later);
    if (due->empty()) return;
    for (auto& p : *due) {
      Object* o = p.target.Get();
      if (!o) continue;
      if (p.isObject)
        DestroyObjectNow(static_cast<GameObject*>(o));
      else
        DestroyComponentNow(static_cast<Component*>(o));
    }
  }
}

void World::RunDestroyHooks(GameObject& obj) {
  auto list = behaviourScratch_.Take();
  CollectBehaviours(obj, *list);
  for (Behaviour* b : *list) BehaviourDisabled(*b);
  for (Behaviour* b : *list) {
    if (b->awakened_ && !b->destroyedHookRun_) {
      b->destroyedHookRun_ = true;
      SafeCall(*b, "OnDestroy", [&] { b->OnDestroy(); });
    }
  }
  auto objs = objectScratch_.Take();
  CollectObjects(obj, *objs);
  for (GameObject* o : *objs) StopRoutinesOn(o);
}

void World::DestroyObjectNow(GameObject* obj) {
  obj->markedForDestroy_ = true;
  Ref<GameObject> ref(obj);
  RunDestroyHooks(*obj);
  if (!ref) return;  // a hook already took it
  Scene* scene = obj->scene();
  obj->transform()->DetachFromParent();
  auto objs = objectScratch_.Take();
  CollectObjects(*obj, *objs);
  // Children first, so no object outlives its parent's memory.
  for (auto it = objs->rbegin(); it != objs->rend(); ++it) {
    GameObject* o = *it;
    o->transform()->children_.clear();
    auto owned = scene->Release(o);
  }
}

void World::DestroyImmediate(GameObject* obj) {
  if (obj) DestroyObjectNow(obj);
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  if (auto* b = c->AsBehaviour()) {
    BehaviourDisabled(*b);
    if (b->awakened_ && !b->destroyedHookRun_) {
      b->destroyedHookRun_ = true;
      SafeCall(*b, "OnDestroy", [&] { b->OnDestroy(); });
    }
    StopRoutinesOf(b);
  }
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
}

// ---- routines ------------------------------------------------------------

uint64_t World::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine.Valid()) return 0;
  if (!owner.gameObject() || !owner.gameObject()->activeInHierarchy()) {
    Log::Warning("routine not started: {} is inactive", owner.gameObject() ? owner.gameObject()->Path() : "?");
    return 0;
  }
  std::unique_ptr<RoutineRecord> rec;
  if (spareRoutines_.empty()) {
    rec = std::make_unique<RoutineRecord>();
  } else {
    rec = std::move(spareRoutines_.back());
    spareRoutines_.pop_back();
    *rec = RoutineRecord{};
  }
  rec->id = nextRoutineId_++;
  rec->owner = Ref<Behaviour>(&owner);
  rec->object = owner.gameObject();
  rec->routine = std::move(routine);
  RoutineRecord* raw = rec.get();
  routines_.push_back(std::move(rec));
  uint64_t id = raw->id;
  // Runs to its first wait now; it may stop itself or its object meanwhile.
  raw->running = true;
  raw->routine.Resume();
  raw->running = false;
  if (raw->dead) {
    Routine gone = std::move(raw->routine);  // emptied before its frame's destructors run
  }
  return id;
}

// Frames are destroyed after each loop: their destructors may start or stop routines.
void World::StopRoutine(uint64_t id) {
  std::vector<Routine> doomed;
  for (auto& r : routines_)
    if (r->id == id) Kill(*r, doomed);
}

void World::StopRoutinesOf(const Behaviour* owner) {
  std::vector<Routine> doomed;
  for (auto& r : routines_)
    if (r->owner.Get() == owner || !r->owner) Kill(*r, doomed);
}

void World::StopRoutinesOn(const GameObject* obj) {
  std::vector<Routine> doomed;
  for (auto& r : routines_)
    if (r->object == obj) Kill(*r, doomed);
}

size_t World::RoutineCount() const {
  return std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->dead && !r->routine.Done(); });
}

void World::TickRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineRecord* r = routines_[i].get();
    if (r->dead || !r->owner) {
      r->dead = true;
      continue;
    }
    r->running = true;
    // A child may stop its caller; the caller is then not resumed.
    if (r->routine.Tick(Time::frameCount, Time::timeAsDouble, Time::realtimeSinceStartup, &r->dead)) r->dead = true;
    r->running = false;
  }
  // Stopped frames are destroyed, never resumed. Only this loop fills finishedRoutines_,
  // and a frame's destructor cannot reach it.
  for (auto& r : routines_)
    if (r->dead || r->routine.Done()) finishedRoutines_.push_back(std::move(r));
  std::erase(routines_, nullptr);
  for (auto& r : finishedRoutines_) {
    Routine gone = std::move(r->routine);  // the record is empty before the frame's destructors run
    spareRoutines_.push_back(std::move(r));
  }
  finishedRoutines_.clear();
}

// ---- free helpers --------------------------------------------------------

void Destroy(GameObject* obj, float delay) {
  if (World* w = World::Current()) w->QueueDestroy(obj, delay);
}

void Destroy(Component* c, float delay) {
  if (World* w = World::Current()) w->QueueDestroy(c, delay);
}

void DontDestroyOnLoad(GameObject* obj) {
  if (World* w = World::Current(); w && obj) w->sceneManager().MakePersistent(obj);
}

}  // namespace kage

/*
 * Checks the engine's hook order, scene loading and deferred destruction by recording hooks as
 * text and comparing the lists. Probe behaviours append to a Calls list owned by the test, a
 * TestWorld steps whole frames, and Take hands over what was recorded so that the next check
 * starts from an empty list. Objects made through the world wake as soon as a behaviour is added,
 * while those built inside a registered scene wake together once it loads, which is what lets the
 * -100 types act before others have woken. Each test declares its list before the world, because
 * hooks still write to it during teardown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using Calls = std::vector<std::string>;

// Records each hook as "<tag>.<Hook>" into a shared list.
class LifeProbe : public Behaviour {
 public:
  LifeProbe(Calls* calls, std::string tag) : calls_(calls), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 protected:
  // Tag "a" and hook "Update" give "a.Update". The dot matters to Only, whose suffixes start with
  // it.
  void Note(const char* hook) { calls_->push_back(tag_ + "." + hook); }

 private:
  Calls* calls_;
  std::string tag_;
};

// Same hooks, registered to run before everything else.
class EarlyProbe : public LifeProbe {
 public:
  using LifeProbe::LifeProbe;
};
// A lower order runs earlier. LifeProbe sets no order here, and the ordering test expects -100 to
// come ahead of it.
KAGE_REGISTER(EarlyProbe, Behaviour) { t.Order(-100); }

// Wakes first and switches another object off, as a level set-up might.
class EarlyDeactivator : public Behaviour {
 public:
  // Filled in after AddComponent returns, so this type has to be built inside a scene: on a live
  // object Awake would run before the assignment.
  Ref<GameObject> target;
  void Awake() override { target->SetActive(false); }
};
KAGE_REGISTER(EarlyDeactivator, Behaviour) { t.Order(-100); }

// Wakes first and destroys another object, as a level set-up drops the other levels.
class EarlyDestroyer : public Behaviour {
 public:
  Ref<GameObject> target;
  void Awake() override { Destroy(target.Get()); }
};
KAGE_REGISTER(EarlyDestroyer, Behaviour) { t.Order(-100); }

// Adds a probe to a new object from inside its Update, once.
class Spawner : public Behaviour {
 public:
  explicit Spawner(Calls* calls) : calls_(calls) {}
  // Records itself before creating the object, so "spawner.Update" precedes "new.Awake" in the
  // list. The flag keeps later frames silent, which lets the test compare the second frame's list
  // exactly.
  void Update() override {
    if (spawned_) return;
    spawned_ = true;
    calls_->push_back("spawner.Update");
    GameObject::Create("Spawned")->AddComponent<LifeProbe>(calls_, "new");
  }

 private:
  Calls* calls_;
  bool spawned_ = false;
};

// Takes and clears what was recorded.
Calls Take(Calls& calls) { return std::exchange(calls, {}); }

// Keeps the entries ending in suffix, in their recorded order. With ".Update", "a.Update" matches
// but "a.FixedUpdate" and "a.LateUpdate" do not, since no dot stands before their "Update".
Calls Only(const Calls& calls, const std::string& suffix) {
  Calls out;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const std::string& c) {
    // The length check comes first because the subtraction is unsigned and would wrap for an entry
    // shorter than the suffix.
    return c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
  return out;
}

// Loads a scene built in code, so its objects wake as one batch.
void LoadBuiltScene(test::TestWorld& tw, const std::string& name, std::function<void(Scene&)> build) {
  // The lambda holds its own copy of build, so it does not depend on this function's parameter
  // staying alive.
  tw.world().sceneManager().RegisterScene(name, [build](const std::string& n, int index, std::string&) {
    auto scene = std::make_unique<Scene>(n, index);
    build(*scene);
    return scene;
  });
  // A failed ASSERT returns from this helper only; the calling test carries on. The callers rely
  // on the batch having woken by the time this returns.
  ASSERT_TRUE(tw.world().sceneManager().LoadSceneNow(name));
}

// 0.04 s frames hold exactly two fixed steps each.
constexpr double kTwoSteps = 0.04;

TEST(LifecycleTest, HooksRunInFrameOrderAndStartComesFirst) {
  Calls calls;  // outlives the world: teardown still runs hooks
  test::TestWorld tw;
  tw.Create("A")->AddComponent<LifeProbe>(&calls, "a");
  EXPECT_EQ(Take(calls), (Calls{"a.Awake", "a.OnEnable"}));

  // Start comes before the first FixedUpdate, not merely before Update. With two fixed steps to a
  // 0.04 s frame, FixedUpdate appears twice and the other hooks once.
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Take(calls), (Calls{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Take(calls), (Calls{"a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(LifecycleTest, DeactivationDisablesSubtreeAndReactivationDoesNotWakeAgain) {
  Calls calls;
  test::TestWorld tw;
  GameObject* root = tw.Create("Root");
  GameObject* child = tw.Create("Child", root->transform());
  GameObject* grandchild = tw.Create("Grandchild", child->transform());
  GameObject* offChild = tw.Create("Off", root->transform());
  root->AddComponent<LifeProbe>(&calls, "root");
  grandchild->AddComponent<LifeProbe>(&calls, "grand");
  offChild->AddComponent<LifeProbe>(&calls, "off");
  // Switched off before any frame has run, so this probe has woken but has not started.
  offChild->SetActive(false);
  tw.Step(2, kTwoSteps);
  Take(calls);

  // Child carries no probe, so only the grandchild reports. Its own flag stays true; it is
  // inactive through its parent alone.
  child->SetActive(false);
  EXPECT_EQ(Take(calls), (Calls{"grand.OnDisable"}));
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_TRUE(grandchild->activeSelf());
  tw.Step(2, kTwoSteps);
  EXPECT_TRUE(Only(calls, "grand.Update").empty());
  EXPECT_EQ(Only(calls, "root.Update").size(), 2u);
  Take(calls);

  // The grandchild was already inactive through Child, so it hears no second OnDisable.
  root->SetActive(false);
  EXPECT_EQ(Take(calls), (Calls{"root.OnDisable"}));
  child->SetActive(true);  // still under an inactive root
  EXPECT_TRUE(calls.empty());
  // Hooks go from parent to child. Off stays silent because its own flag is still false, whatever
  // its parent does.
  root->SetActive(true);
  EXPECT_EQ(Take(calls), (Calls{"root.OnEnable", "grand.OnEnable"}));
  EXPECT_FALSE(offChild->activeInHierarchy());

  tw.Step(1, kTwoSteps);
  // The frame after reactivation shows no second Awake or Start, and none from Off, whose Start is
  // still pending.
  EXPECT_TRUE(Only(calls, ".Awake").empty());
  EXPECT_TRUE(Only(calls, ".Start").empty());
  EXPECT_EQ(Only(calls, ".Update"), (Calls{"root.Update", "grand.Update"}));
}

TEST(LifecycleTest, SetEnabledTogglesHooksWithoutRestarting) {
  Calls calls;
  test::TestWorld tw;
  GameObject* go = tw.Create("A");
  auto* probe = go->AddComponent<LifeProbe>(&calls, "a");
  tw.Step(1, kTwoSteps);
  Take(calls);

  // The second call changes nothing, so OnDisable is heard once.
  probe->SetEnabled(false);
  probe->SetEnabled(false);
  EXPECT_EQ(Take(calls), (Calls{"a.OnDisable"}));
  EXPECT_FALSE(probe->isActiveAndEnabled());
  tw.Step(2, kTwoSteps);
  EXPECT_TRUE(calls.empty());

  probe->SetEnabled(true);
  EXPECT_EQ(Take(calls), (Calls{"a.OnEnable"}));
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Take(calls), (Calls{"a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

  // Enabling on an inactive object waits for the object.
  go->SetActive(false);
  // The object's deactivation has already sent OnDisable. Toggling the flag under an inactive
  // object sends nothing, which is why one entry is expected for three calls.
  probe->SetEnabled(false);
  probe->SetEnabled(true);
  EXPECT_EQ(Take(calls), (Calls{"a.OnDisable"}));
  go->SetActive(true);
  EXPECT_EQ(Take(calls), (Calls{"a.OnEnable"}));
}

TEST(LifecycleTest, StartWaitsUntilTheBehaviourIsEnabled) {
  Calls calls;
  test::TestWorld tw;
  auto* probe = tw.Create("A")->AddComponent<LifeProbe>(&calls, "a");
  probe->SetEnabled(false);
  tw.Step(2, kTwoSteps);
  // Awake and OnEnable ran inside AddComponent, before the flag was cleared. Two frames then pass
  // without Start.
  EXPECT_EQ(Take(calls), (Calls{"a.Awake", "a.OnEnable", "a.OnDisable"}));

  probe->SetEnabled(true);
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Take(calls),
            (Calls{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST(LifecycleTest, ExecutionOrderRunsEarlyTypesFirst) {
  Calls calls;
  test::TestWorld tw;
  // The early type is created second, so creation order alone would fail the check below.
  LoadBuiltScene(tw, "Ordered", [&](Scene& s) {
    s.CreateObject("L0")->AddComponent<LifeProbe>(&calls, "late0");
    s.CreateObject("E")->AddComponent<EarlyProbe>(&calls, "early");
    s.CreateObject("L1")->AddComponent<LifeProbe>(&calls, "late1");
  });
  // Each behaviour gets Awake and OnEnable as a pair before the next one wakes; the batch does not
  // run all Awakes first. Equal orders keep creation order, so late0 precedes late1.
  EXPECT_EQ(Take(calls),
            (Calls{"early.Awake", "early.OnEnable", "late0.Awake", "late0.OnEnable", "late1.Awake", "late1.OnEnable"}));
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Only(calls, ".Start"), (Calls{"early.Start", "late0.Start", "late1.Start"}));
  // One fixed step visits every behaviour before the next step begins, so the three names repeat
  // as a group.
  EXPECT_EQ(Only(calls, ".FixedUpdate"), (Calls{"early.FixedUpdate", "late0.FixedUpdate", "late1.FixedUpdate",
                                                "early.FixedUpdate", "late0.FixedUpdate", "late1.FixedUpdate"}));
  EXPECT_EQ(Only(calls, ".LateUpdate"), (Calls{"early.LateUpdate", "late0.LateUpdate", "late1.LateUpdate"}));
  Take(calls);

  // Made at run time, late type first: the order still holds from the next frame.
  tw.Create("L2")->AddComponent<LifeProbe>(&calls, "late2");
  tw.Create("E2")->AddComponent<EarlyProbe>(&calls, "early2");
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Only(calls, ".Start"), (Calls{"early2.Start", "late2.Start"}));
  // early2 joins behind early and ahead of the older late probes: order decides first, then age.
  EXPECT_EQ(Only(calls, ".Update"),
            (Calls{"early.Update", "early2.Update", "late0.Update", "late1.Update", "late2.Update"}));
}

TEST(LifecycleTest, AwakeWaitsForAnObjectAnEarlierAwakeSwitchedOff) {
  Calls calls;
  test::TestWorld tw;
  GameObject* target = nullptr;
  // The raw pointer set in here is used after loading, when the loaded scene holds the object.
  LoadBuiltScene(tw, "Setup", [&](Scene& s) {
    target = s.CreateObject("Target");
    target->AddComponent<LifeProbe>(&calls, "target");
    // The deactivator is created last but wakes first through its order, while the target's probe
    // is still waiting for Awake.
    s.CreateObject("Setup")->AddComponent<EarlyDeactivator>()->target = target;
  });
  EXPECT_FALSE(target->activeSelf());
  tw.Step(2, kTwoSteps);
  // No OnDisable either: the probe was never enabled, so there is nothing to undo.
  EXPECT_TRUE(calls.empty());

  target->SetActive(true);
  EXPECT_EQ(Take(calls), (Calls{"target.Awake", "target.OnEnable"}));
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Only(calls, ".Start"), (Calls{"target.Start"}));
}

TEST(LifecycleTest, AnObjectAnEarlierAwakeDestroyedNeverWakes) {
  Calls calls;
  test::TestWorld tw;
  LoadBuiltScene(tw, "Setup", [&](Scene& s) {
    GameObject* level = s.CreateObject("OtherLevel");
    // The probe sits on a child, so this also checks that destroying the parent stops a descendant
    // from waking.
    s.CreateObject("Guard", level->transform())->AddComponent<LifeProbe>(&calls, "guard");
    s.CreateObject("Setup")->AddComponent<EarlyDestroyer>()->target = level;
  });
  tw.Step(2, kTwoSteps);
  // A behaviour that never woke hears no OnDisable or OnDestroy when its object goes.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(tw.scene().FindByPath("/OtherLevel"), nullptr);
}

TEST(LifecycleTest, BehaviourAddedAtRunTimeWakesAtOnceAndStartsBeforeItsFirstUpdate) {
  Calls calls;
  test::TestWorld tw;
  tw.Create("Spawner")->AddComponent<Spawner>(&calls);
  // The probe is added during Update, yet it does not get the LateUpdate of that same frame,
  // because its Start has not run.
  tw.Step(1, kTwoSteps);
  // No per-frame hook reaches it before Start.
  EXPECT_EQ(Take(calls), (Calls{"spawner.Update", "new.Awake", "new.OnEnable"}));
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Take(calls), (Calls{"new.Start", "new.FixedUpdate", "new.FixedUpdate", "new.Update", "new.LateUpdate"}));
}

// Asks for a scene switch in the second frame.
class SceneSwitcher : public LifeProbe {
 public:
  using LifeProbe::LifeProbe;
  void Update() override {
    LifeProbe::Update();
    // The request is made in the middle of Update, so the rest of this frame still runs in the old
    // scene. The condition holds in one frame only, so one switch is requested.
    if (Time::frameCount == 2) World::Current()->sceneManager().LoadScene("Next");
  }
};

TEST(LifecycleTest, SceneSwitchWaitsForTheEndOfTheFrameAndSparesPersistentObjects) {
  Calls calls;
  test::TestWorld tw;
  // Registered without loading, unlike LoadBuiltScene, because here the switch has to come from a
  // running behaviour.
  tw.world().sceneManager().RegisterScene("Next", [&](const std::string& n, int index, std::string&) {
    auto scene = std::make_unique<Scene>(n, index);
    scene->CreateObject("Fresh")->AddComponent<LifeProbe>(&calls, "fresh");
    return scene;
  });
  GameObject* keeper = tw.Create("Keeper");
  keeper->AddComponent<LifeProbe>(&calls, "keep");
  DontDestroyOnLoad(keeper);
  tw.Create("Old")->AddComponent<SceneSwitcher>(&calls, "old");
  tw.Step(1, kTwoSteps);
  Take(calls);

  tw.Step(1, kTwoSteps);
  // The old scene finishes LateUpdate, then is torn down, and only then do the new objects wake.
  // The keeper gets neither OnDisable nor a second Awake.
  EXPECT_EQ(Take(calls), (Calls{"keep.FixedUpdate", "old.FixedUpdate", "keep.FixedUpdate", "old.FixedUpdate",
                                "keep.Update", "old.Update", "keep.LateUpdate", "old.LateUpdate", "old.OnDisable",
                                "old.OnDestroy", "fresh.Awake", "fresh.OnEnable"}));
  EXPECT_EQ(tw.scene().name(), "Next");
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(Only(calls, ".Start"), (Calls{"fresh.Start"}));
  // The persistent object runs ahead of the new scene's objects and does not start again.
  EXPECT_EQ(Only(calls, ".Update"), (Calls{"keep.Update", "fresh.Update"}));
}

// ---- deferred destroy --------------------------------------------------------

TEST(DestroyTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Calls calls;
  test::TestWorld tw;
  GameObject* root = tw.Create("Root");
  GameObject* child = tw.Create("Child", root->transform());
  Ref<LifeProbe> rootProbe = root->AddComponent<LifeProbe>(&calls, "root");
  child->AddComponent<LifeProbe>(&calls, "child");
  // These refs turn false once their object is gone, so they can be tested where the raw pointers
  // no longer may be used.
  Ref<GameObject> rootRef = root, childRef = child;
  Ref<Transform> childTransform = child->transform();
  tw.Step(1, kTwoSteps);
  Take(calls);

  // Destroy only marks here: lookup by name skips the object at once, but the refs stay valid and
  // no hook runs until the end of the next frame.
  Destroy(root);
  EXPECT_TRUE(root->IsMarkedForDestroy());
  EXPECT_TRUE(rootRef && childRef && rootProbe && childTransform);
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
  EXPECT_TRUE(calls.empty());

  tw.Step(1, kTwoSteps);
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(rootProbe);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(tw.scene().ObjectCount(), 0u);
  // The last hooks each behaviour hears.
  ASSERT_GE(calls.size(), 4u);
  // Sorted because the order between parent and child is not part of this check. The size
  // assertion above keeps end() - 4 inside the list.
  Calls tail(calls.end() - 4, calls.end());
  std::sort(tail.begin(), tail.end());
  EXPECT_EQ(tail, (Calls{"child.OnDestroy", "child.OnDisable", "root.OnDestroy", "root.OnDisable"}));

  Take(calls);
  tw.Step(1, kTwoSteps);
  EXPECT_TRUE(calls.empty());
}

TEST(DestroyTest, DelayedDestroyCountsGameTime) {
  test::TestWorld tw;
  GameObject* go = tw.Create("Later");
  Ref<GameObject> ref = go;
  // A delayed destroy does not mark the object, so Find still returns it while the time runs.
  // Step's default frame is 1/60 s: 29 frames fall short of 0.5 s and the 30th reaches it.
  Destroy(go, 0.5f);
  EXPECT_FALSE(go->IsMarkedForDestroy());
  tw.Step(29);
  EXPECT_TRUE(ref);
  EXPECT_EQ(GameObject::Find("Later"), go);
  tw.Step(1);
  EXPECT_FALSE(ref);

  // 0.1f is a shade over 0.1 s; it still means six frames.
  Ref<GameObject> tenth = tw.Create("Tenth");
  Destroy(tenth.Get(), 0.1f);
  tw.Step(5);
  EXPECT_TRUE(tenth);
  tw.Step(1);
  EXPECT_FALSE(tenth);

  // At half speed each frame adds 1/120 s of game time, so the same 0.5 s takes 60 frames instead
  // of 30.
  Time::timeScale = 0.5f;
  Ref<GameObject> slow = tw.Create("Slow");
  Destroy(slow.Get(), 0.5f);
  tw.Step(59);
  EXPECT_TRUE(slow);
  tw.Step(1);
  EXPECT_FALSE(slow);
}

TEST(DestroyTest, DestroyingAComponentKeepsItsObject) {
  Calls calls;
  test::TestWorld tw;
  GameObject* go = tw.Create("A");
  Ref<LifeProbe> probe = go->AddComponent<LifeProbe>(&calls, "a");
  tw.Step(1, kTwoSteps);
  Take(calls);

  Destroy(probe.Get());
  // GetComponent passes over a marked component although the ref still holds it.
  EXPECT_EQ(go->GetComponent<LifeProbe>(), nullptr);
  EXPECT_TRUE(probe);
  tw.Step(1, kTwoSteps);
  EXPECT_FALSE(probe);
  EXPECT_EQ(go->components().size(), 0u);
  // The marked component still gets a full frame of hooks before OnDisable and OnDestroy.
  EXPECT_EQ(Take(calls),
            (Calls{"a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  tw.Step(1, kTwoSteps);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(GameObject::Find("A"), go);

  // The transform is the object's own and stays.
  Destroy(go->transform());
  tw.Step(1, kTwoSteps);
  EXPECT_EQ(GameObject::Find("A"), go);
}

}  // namespace
}  // namespace kage

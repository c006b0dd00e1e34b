/*
 * Checks that JSON text becomes scene objects, components and templates, and that faulty text
 * gives an error instead of a scene. LoaderProbe is the component the JSON fills, and the thread
 * id it stores on waking tells whether, and where, Awake ran. The first tests load synchronously;
 * the last two register builder functions with the scene manager and step frames until the built
 * scene becomes active. Every test constructs a TestWorld before it loads anything.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

enum class ProbeMode { Idle = 0, Patrol = 1, Chase = 2 };

class LoaderProbe : public Behaviour {
 public:
  float speed = 1.0f;
  int count = 0;
  std::string label;
  ProbeMode mode = ProbeMode::Idle;
  Vec3 offset{0.0f};
  Ref<GameObject> target;
  Ref<LoaderProbe> peer;
  std::vector<Ref<Transform>> points;
  // A default-constructed id matches no running thread, so it doubles as the mark that Awake has
  // not run.
  std::thread::id awakeThread;
  void Awake() override { awakeThread = std::this_thread::get_id(); }
};

// These strings are the JSON keys and also the names used in error messages. awakeThread is left
// out, so only Awake writes it.
KAGE_REGISTER(LoaderProbe, Behaviour) {
  t.Field("speed", &LoaderProbe::speed)
      .Field("count", &LoaderProbe::count)
      .Field("label", &LoaderProbe::label)
      .Field("mode", &LoaderProbe::mode)
      .Field("offset", &LoaderProbe::offset)
      .Field("target", &LoaderProbe::target)
      .Field("peer", &LoaderProbe::peer)
      .Field("points", &LoaderProbe::points);
}

// The text is passed in directly; the path serves as the prefix that the error checks look for. A
// failed load returns null and leaves its message in error.
std::unique_ptr<Scene> Load(const std::string& text, std::string& error) {
  return SceneLoader::LoadSceneText(text, "scenes/Test.json", "Test", 0, error);
}

TEST(SceneLoader, BuildsObjectsFieldsAndReferences) {
  test::TestWorld tw;
  std::string error;
  // Guard refers to Other and Points before either is declared, so references can only be resolved
  // once every object exists. A path names an object, and a part after '#' picks a component on
  // it.
  auto scene = Load(R"({
    // comments are allowed
    "objects": [
      {"name": "Guard", "tag": "Enemy", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "LoaderProbe", "speed": 2.5, "count": 3, "label": "a", "mode": 2,
                       "offset": [0, 1, 0], "target": {"ref": "/Points/B"}, "peer": {"ref": "/Other#LoaderProbe"},
                       "points": [{"ref": "/Points/A"}, {"ref": "/Points/B"}]}]},
      {"name": "Other", "active": false, "components": [{"type": "LoaderProbe"}]},
      {"name": "Points", "children": [{"name": "A"}, {"name": "B", "position": [5, 0, 0]}]}
    ]})",
                    error);
  ASSERT_TRUE(scene) << error;
  GameObject* guard = scene->FindByPath("/Guard");
  ASSERT_TRUE(guard);
  EXPECT_EQ(guard->tag, "Enemy");
  EXPECT_EQ(guard->layer, 8);
  // A turn of 90 about y swings forward onto the x axis, so the JSON angles are degrees.
  EXPECT_NEAR(guard->transform()->forward().x, 1.0f, 1e-5);
  auto* p = guard->GetComponent<LoaderProbe>();
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->mode, ProbeMode::Chase);
  EXPECT_EQ(p->target.Get(), scene->FindByPath("/Points/B"));
  EXPECT_EQ(p->peer.Get(), scene->FindByPath("/Other")->GetComponent<LoaderProbe>());
  ASSERT_EQ(p->points.size(), 2u);
  // points keeps the JSON order, so index 1 is B, whose x is 5 under a parent left at the origin.
  EXPECT_EQ(p->points[1]->position().x, 5.0f);
  // The path lookup finds inactive objects too.
  EXPECT_FALSE(scene->FindByPath("/Other")->activeSelf());
  // Nothing wakes while a scene is only built.
  EXPECT_EQ(p->awakeThread, std::thread::id());
}

TEST(SceneLoader, ErrorsNameFileObjectAndField) {
  test::TestWorld tw;
  // Each text is wrong in one way. expected is matched as a substring, so a case can pin a whole
  // message or only its stable part, such as the prefix before the JSON parser's own wording.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "scenes/Test.json: /A: type: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "sped": 1}]}]})",
       "scenes/Test.json: /A: LoaderProbe.sped: unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "speed": "fast"}]}]})",
       "scenes/Test.json: /A: LoaderProbe.speed: expected a number"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "LoaderProbe", "target": {"ref": "/Missing"}}]}]}]})",
       "scenes/Test.json: /A/B: LoaderProbe.target: dangling reference \"/Missing\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "peer": {"ref": "/A#Nope"}}]}]})",
       "unknown component type in \"/A#Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "count": 1.5}]}]})",
       "LoaderProbe.count: expected an integer"},
      {R"({"objects": [{"name": "A", "layer": 40}]})", "/A: layer: expected an integer 0..31"},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "/A: colour: unknown key"},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/A: position: expected 3 numbers"},
      {R"({"objects": [{"template": "templates/none.json"}]})", "template"},
      {R"({"objects": [ {"name": "A"} )", "scenes/Test.json: [json.exception.parse_error"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(Load(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

TEST(SceneLoader, TemplateInstancesCopyAndRemapInternalReferences) {
  test::TestWorld tw;
  std::string error;
  // The reference path starts at the template's own root name, not at an object in a scene.
  auto tmpl = SceneLoader::LoadTemplateText(R"({
      "name": "Arrow", "tag": "Weapon",
      "components": [{"type": "LoaderProbe", "speed": 9, "target": {"ref": "/Arrow/Tip"}}],
      "children": [{"name": "Tip", "position": [0, 0, 1]}]})",
                                            "templates/arrow.json", error);
  ASSERT_TRUE(tmpl) << error;

  GameObject* a = Instantiate(*tmpl, Vec3(10, 0, 0), math::Euler(0, 0, 0));
  GameObject* b = Instantiate(*tmpl, Vec3(20, 0, 0), math::Euler(0, 0, 0));
  auto* pa = a->GetComponent<LoaderProbe>();
  auto* pb = b->GetComponent<LoaderProbe>();
  EXPECT_EQ(a->tag, "Weapon");
  EXPECT_FLOAT_EQ(pa->speed, 9.0f);
  // Each copy points at its own child, never at the template's.
  EXPECT_EQ(pa->target.Get(), a->transform()->Find("Tip")->gameObject());
  EXPECT_EQ(pb->target.Get(), b->transform()->Find("Tip")->gameObject());
  // Tip adds only z, so its world x is its parent's: 20 here, where a's Tip would give 10.
  EXPECT_FLOAT_EQ(pb->target->transform()->position().x, 20.0f);
  // Copies wake at once, on this thread; the template never does.
  EXPECT_EQ(pa->awakeThread, std::this_thread::get_id());
  EXPECT_EQ(tmpl->root()->GetComponent<LoaderProbe>()->awakeThread, std::thread::id());
}

TEST(SceneLoader, SceneInstanceOverridesTemplateFields) {
  test::TestWorld tw;
  std::string error;
  // Templates come from files under the asset root.
  auto dir = std::filesystem::temp_directory_path() / "kage_loader_test";
  std::filesystem::create_directories(dir / "templates");
  {
    // The enclosing block closes the stream, which flushes the file before the loader opens it.
    std::ofstream(dir / "templates" / "post.json")
        << R"({"name": "Post", "components": [{"type": "LoaderProbe", "label": "base"}],
              "children": [{"name": "Lamp", "components": [{"type": "LoaderProbe", "count": 1}]}]})";
  }
  // Has to precede the loads below, whose template paths are relative to this root.
  Assets::SetRoot(dir);
  // An override key is a child path, then '#' and a component type; an empty path means the
  // instance's root. The scene knows the instance as Post2, so the reference uses that name and
  // not the template's Post.
  auto scene = Load(R"({"objects": [
      {"template": "templates/post.json", "name": "Post2", "position": [3, 0, 0],
       "overrides": {"#LoaderProbe": {"label": "mine"}, "Lamp#LoaderProbe": {"count": 7, "target": {"ref": "/Post2"}}}}]})",
                    error);
  ASSERT_TRUE(scene) << error;
  GameObject* post = scene->FindByPath("/Post2");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->GetComponent<LoaderProbe>()->label, "mine");
  auto* lamp = scene->FindByPath("/Post2/Lamp")->GetComponent<LoaderProbe>();
  EXPECT_EQ(lamp->count, 7);
  EXPECT_EQ(lamp->target.Get(), post);
  EXPECT_FLOAT_EQ(post->transform()->position().x, 3.0f);

  // Objects attached below a child of the template, reachable by references and overrides.
  scene = Load(R"({"objects": [
      {"template": "templates/post.json", "name": "Post3",
       "attach": {"Lamp": [{"name": "Moth", "position": [0, 1, 0], "components": [{"type": "LoaderProbe", "count": 2}]}]},
       "overrides": {"#LoaderProbe": {"target": {"ref": "/Post3/Lamp/Moth"}}, "Lamp/Moth#LoaderProbe": {"label": "late"}}}]})",
               error);
  ASSERT_TRUE(scene) << error;
  // Assigning to scene destroyed the previous one, so objects are looked up again instead of
  // reusing post or lamp.
  GameObject* moth = scene->FindByPath("/Post3/Lamp/Moth");
  ASSERT_TRUE(moth);
  EXPECT_EQ(moth->GetComponent<LoaderProbe>()->count, 2);
  // The count came from the attach entry and the label from an override on the same object, so
  // attached objects must exist before overrides are applied.
  EXPECT_EQ(moth->GetComponent<LoaderProbe>()->label, "late");
  EXPECT_EQ(scene->FindByPath("/Post3")->GetComponent<LoaderProbe>()->target.Get(), moth);
  // A template given to an object reference is the template's root, ready to copy.
  scene = Load(R"({"objects": [{"name": "Bow", "components": [{"type": "LoaderProbe", "target": {"template": "templates/post.json"}}]}]})",
               error);
  ASSERT_TRUE(scene) << error;
  GameObject* prototype = scene->FindByPath("/Bow")->GetComponent<LoaderProbe>()->target.Get();
  ASSERT_TRUE(prototype);
  // The same pointer as the asset lookup gives: the reference shares the loaded template, and no
  // copy is made for the scene.
  EXPECT_EQ(prototype, Assets::Load<Template>("templates/post.json")->root());
  EXPECT_EQ(scene->FindByPath("/Post"), nullptr);  // referred to, not built into the scene
  struct Bad {
    const char* text;
    const char* expected;
  };
  // The first case gives no name and its error says /Post, so an unnamed instance takes the name
  // of the template's root. The last expects only the field prefix, leaving the wording for the
  // missing file open.
  for (const Bad& b : {Bad{R"({"objects": [{"template": "templates/post.json", "attach": {"Wick": []}}]})",
                           "/Post: attach.Wick: no child \"Wick\""},
                       Bad{R"({"objects": [{"template": "templates/post.json", "attach": {"Lamp": {}}}]})",
                           "attach.Lamp: expected a list"},
                       Bad{R"({"objects": [{"name": "A", "attach": {}}]})", "/A: attach: only template instances take attach"},
                       Bad{R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", "target": {"template": "templates/none.json"}}]}]})",
                           "/A: LoaderProbe.target: "}}) {
    EXPECT_FALSE(Load(b.text, error)) << b.text;
    EXPECT_NE(error.find(b.expected), std::string::npos) << "got: " << error;
  }
  Assets::Clear();
  std::filesystem::remove_all(dir);
}

// At the loader thread's pace (a live window) and on a fixed frame (every other run).
TEST(SceneLoader, AsyncLoadBuildsOffThreadAndActivatesOnMainThread) {
  for (bool deterministic : {false, true}) {
    SCOPED_TRACE(deterministic ? "deterministic" : "real time");
    test::TestWorld tw;
    SceneManager& sm = tw.world().sceneManager();
    sm.SetDeterministicLoads(deterministic);
    std::thread::id builtOn;
    // The builder writes builtOn on the loader thread, and the test reads it only after the
    // operation is done. It is captured by reference, so it has to outlive the load.
    sm.RegisterScene("Next", [&](const std::string& name, int index, std::string& error) {
      builtOn = std::this_thread::get_id();
      return SceneLoader::LoadSceneText(R"({"objects": [{"name": "P", "components": [{"type": "LoaderProbe"}]}]})",
                                        "scenes/Next.json", name, index, error);
    });
    sm.RegisterScene("Broken", [](const std::string& name, int index, std::string& error) {
      return SceneLoader::LoadSceneText(R"({"objects": [{"name": "P", "components": [{"type": "Nope"}]}]})",
                                        "scenes/Broken.json", name, index, error);
    });
    // The build runs on another thread: keep stepping frames until it lands.
    auto stepUntilDone = [&](const std::shared_ptr<AsyncOperation>& op) {
      // Bounds the wait: 10000 rounds with at least 1 ms of sleep each give up after ten seconds
      // or more. The sleep also gives the loader thread real time to work.
      for (int i = 0; i < 10000 && !op->isDone; ++i) {
        tw.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    auto op = sm.LoadSceneAsync("Next");
    stepUntilDone(op);
    ASSERT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_NE(builtOn, std::this_thread::get_id());
    ASSERT_EQ(sm.activeScene()->name(), "Next");
    auto* p = sm.activeScene()->FindByPath("/P")->GetComponent<LoaderProbe>();
    // Built on one thread and woken on another: Awake waited until a step on this thread made the
    // scene active.
    EXPECT_EQ(p->awakeThread, std::this_thread::get_id());

    // A failed load reports and leaves the current scene in place.
    auto bad = sm.LoadSceneAsync("Broken");
    stepUntilDone(bad);
    EXPECT_NE(bad->error.find("unknown component type \"Nope\""), std::string::npos) << bad->error;
    EXPECT_EQ(sm.activeScene()->name(), "Next");
  }
}

// A deterministic load comes up at the end of the frame after the one it was
// asked in, whether its thread finished long before or is still building then.
TEST(SceneLoader, DeterministicLoadActivatesOnTheFrameAfterTheRequest) {
  // Both orders must give the same results frame by frame, so the expectations are shared and only
  // the moment go is set differs.
  for (bool threadLate : {false, true}) {
    SCOPED_TRACE(threadLate ? "thread late" : "thread early");
    test::TestWorld tw;
    SceneManager& sm = tw.world().sceneManager();
    ASSERT_TRUE(sm.deterministicLoads());  // the fixture's runs repeat themselves
    // go holds the builder back until the test allows it; built tells the test that the scene
    // object is ready.
    std::promise<void> go, built;
    std::shared_future<void> goSignal = go.get_future().share();
    std::future<void> builtSignal = built.get_future();
    sm.RegisterScene("Next", [&](const std::string& name, int index, std::string&) {
      goSignal.wait();
      auto scene = std::make_unique<Scene>(name, index);
      scene->CreateObject("P");
      built.set_value();
      return scene;
    });
    tw.Step();
    // The request is made between steps, so it belongs to the frame the next step runs. If
    // frameCount is 5 here, askedIn is 6: the load is still pending after frame 6 and active after
    // frame 7.
    const int64_t askedIn = Time::frameCount + 1;
    auto op = sm.LoadSceneAsync("Next");
    if (!threadLate) {
      go.set_value();
      builtSignal.wait();
    }
    tw.Step();
    EXPECT_NE(sm.activeScene()->name(), "Next");
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);  // by frames, not by the thread

    // Let the build go only a moment after the main thread starts waiting for it.
    std::thread releaser;
    // The main thread is about to block inside Step, so another thread has to set go. The delay
    // gives that step time to begin first.
    if (threadLate)
      releaser = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        go.set_value();
      });
    // The load is due in this frame. With the thread late, Step has to wait for the build instead
    // of ending the frame without the scene.
    tw.Step();
    // Destroying a joinable std::thread terminates the program, so it is joined first. In the
    // early case releaser never started and is not joinable.
    if (releaser.joinable()) releaser.join();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(sm.activeScene()->name(), "Next");
    EXPECT_NE(sm.activeScene()->FindByPath("/P"), nullptr);
    EXPECT_EQ(Time::frameCount, askedIn + 1);
  }
}

}  // namespace
}  // namespace kage

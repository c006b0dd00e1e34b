/*
 * Sends JSON requests to an automation driver on a headless runtime and checks the answers against
 * a small probe scene whose component counts the input it sees. The fixture builds runtime and
 * driver for each test, and its helpers pass a request through Handle and parse the answer. Later
 * tests hash the world, record input through the runtime's frame hooks, restart, and replay the
 * file expecting the same events and hash. Class fields and the log and audio traces belong to the
 * process rather than to a runtime, so they are reset whenever a runtime is made.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_trace.h"
#include "engine/automation/automation_driver.h"
#include "engine/automation/input_recording.h"
#include "engine/automation/world_hash.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/runtime.h"

namespace kage {

// The values skip 1, so a request that reads 2 for Busy got the enum's number and not its position
// in the list.
enum class ProbeMode { Idle = 0, Busy = 2 };

// Exposes one field of each kind and records what input it saw each frame.
class AutomationProbe : public Behaviour {
 public:
  int count = 0;
  float speed = 1.5f;
  bool armed = false;
  std::string label = "probe";
  Vec3 offset{1, 2, 3};
  ProbeMode mode = ProbeMode::Busy;
  Ref<GameObject> target;
  // Counts of frames rather than flags, so a test can tell a tap held for one frame from one held
  // for two.
  int jumpDown = 0, jumpHeld = 0, jumpUp = 0, keyDown = 0, keyHeld = 0;
  // `stick` and `look` show the last frame; `travelled` sums both, so a look that lasted a single
  // frame can still be noticed much later.
  Vec2 stick{0.0f}, look{0.0f}, travelled{0.0f};
  std::vector<int> marks{4, 5, 6};
  // Shared by all probes and kept when a runtime goes away; MakeRuntime puts `level` and `names`
  // back to these values.
  static inline int level = 1;
  static inline std::array<std::string, 2> names{"kage", "ryu"};
  static constexpr int kMaxLevel = 9;
  static constexpr const char* kTitle = "Probe";
  static inline const std::array<std::array<std::string, 2>, 2> kGrid{{{"a", "b"}, {"c", "d"}}};

  void Update() override {
    ++count;
    // The input queries are true or false and add 1 or 0.
    jumpDown += Input::GetButtonDown("Jump");
    jumpHeld += Input::GetButton("Jump");
    jumpUp += Input::GetButtonUp("Jump");
    keyDown += Input::GetKeyDown("E");
    keyHeld += Input::GetKey("E");
    stick = Input::Stick();
    look = Input::TouchPad();
    travelled += stick + look;
    // Lets the stick move the object, so a different input also ends in a different transform and
    // world hash.
    transform()->Translate(Vec3(stick.x, 0, stick.y) * 0.1f);
  }
  int Add(int a, int b) { return a + b; }
  // Takes an object and returns nothing: the request passes a path, and the answer's value is
  // null.
  void Aim(Ref<GameObject> at) { target = at; }
};

// Stands in for the UI toolkit's Button while none is registered.
class StandInButton : public Behaviour {
 public:
  bool interactable = true;
  int clicks = 0;
  void Click() { ++clicks; }
};

KAGE_REGISTER(AutomationProbe, Behaviour) {
  // These strings are the names requests use. Static fields can be written by a request, while
  // constants can be read but refuse a write.
  t.Field("count", &AutomationProbe::count)
      .Field("speed", &AutomationProbe::speed)
      .Field("armed", &AutomationProbe::armed)
      .Field("label", &AutomationProbe::label)
      .Field("offset", &AutomationProbe::offset)
      .Field("mode", &AutomationProbe::mode)
      .Field("target", &AutomationProbe::target)
      .Field("jumpDown", &AutomationProbe::jumpDown)
      .Field("jumpHeld", &AutomationProbe::jumpHeld)
      .Field("jumpUp", &AutomationProbe::jumpUp)
      .Field("keyDown", &AutomationProbe::keyDown)
      .Field("keyHeld", &AutomationProbe::keyHeld)
      .Field("stick", &AutomationProbe::stick)
      .Field("look", &AutomationProbe::look)
      .Field("travelled", &AutomationProbe::travelled)
      .Method("Add", &AutomationProbe::Add)
      .Method("Aim", &AutomationProbe::Aim)
      .Field("marks", &AutomationProbe::marks)
      .Static("level", &AutomationProbe::level)
      .Static("names", &AutomationProbe::names)
      .Constant("kMaxLevel", &AutomationProbe::kMaxLevel)
      .Constant("kTitle", &AutomationProbe::kTitle)
      .Constant("kGrid", &AutomationProbe::kGrid);
}

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// /Root (tagged Player, yawed 90) with /Root/Child and an inactive /Root/Hidden, and /Other aiming at /Root.
std::unique_ptr<Scene> BuildProbeScene(const std::string& name, int index, std::string&) {
  auto scene = std::make_unique<Scene>(name, index);
  GameObject* root = scene->CreateObject("Root");
  root->tag = "Player";
  root->transform()->SetLocalPosition({1, 0, 0});
  root->transform()->SetLocalEulerAngles({0, 90, 0});
  root->AddComponent<AutomationProbe>();
  GameObject* child = scene->CreateObject("Child", root->transform());
  // World position is (1, 2, 0): the offset lies along the yaw axis, so the root's 90 degrees do
  // not move it.
  child->transform()->SetLocalPosition({0, 2, 0});
  GameObject* hidden = scene->CreateObject("Hidden", root->transform());
  // Shares the tag with Root, so a search by tag has to deal with an active and an inactive match.
  hidden->tag = "Player";
  hidden->AddComponent<AutomationProbe>();
  hidden->SetActive(false);
  GameObject* other = scene->CreateObject("Other");
  other->AddComponent<AutomationProbe>()->target = root;
  return scene;
}

// Takes the request by value, so a shared base stays as it was. Keys in `extra` replace those
// already there: a base with cmd "get" becomes a write by passing cmd "set".
json With(json request, const json& extra) {
  request.update(extra);
  return request;
}

std::unique_ptr<Runtime> MakeRuntime(const fs::path& dataDir) {
  Log::ClearTrace();
  AudioTrace::Clear();
  // A test may leave these changed, as the one that sets `level` to 4 does, and the next one
  // expects 1 again.
  AutomationProbe::level = 1;
  AutomationProbe::names = {"kage", "ryu"};
  RuntimeOptions options;
  options.headless = true;
  // The random state is part of the world hash, so runs that are to be compared need the same
  // seed.
  options.seed = 1;
  options.assetRoot = fs::path(KAGE_SOURCE_DIR) / "assets";
  options.dataDir = dataDir;
  auto runtime = std::make_unique<Runtime>(options);
  SceneManager& scenes = runtime->world().sceneManager();
  scenes.RegisterScene("Probe", BuildProbeScene);
  scenes.RegisterScene("Empty",
                       [](const std::string& n, int i, std::string&) { return std::make_unique<Scene>(n, i); });
  EXPECT_TRUE(scenes.LoadSceneNow("Probe"));
  return runtime;
}

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs that go on at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("kage_automation_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    runtime_ = MakeRuntime(dir_);
    driver_ = std::make_unique<AutomationDriver>(*runtime_);
  }
  // A fresh game in the same state as at SetUp; the old one goes first.
  void Restart() {
    // Assigning the new runtime straight away would build it while the old one was still alive.
    // The driver was built on the runtime, so it has to go before it, here and in TearDown.
    driver_.reset();
    runtime_.reset();
    runtime_ = MakeRuntime(dir_);
    driver_ = std::make_unique<AutomationDriver>(*runtime_);
  }
  void TearDown() override {
    driver_.reset();
    runtime_.reset();
    fs::remove_all(dir_);
  }

  // The parse throws if the answer is not JSON, which fails the test.
  json Ask(const json& request) { return json::parse(driver_->Handle(request.dump())); }
  // A refusal marks the test as failed but does not stop it; the printed request and answer show
  // which one it was.
  json Ok(const json& request) {
    json a = Ask(request);
    EXPECT_EQ(a["ok"], true) << request.dump() << " -> " << a.dump();
    return a;
  }
  json Get(const std::string& path, const std::string& field) {
    return Ok({{"cmd", "get"}, {"path", path}, {"component", "AutomationProbe"}, {"field", field}})["value"];
  }
  // Compares part of the message, so the rest of the wording may change. A missing "error" counts
  // as an empty text, in which the part is not found.
  void ExpectError(const json& request, const std::string& part) {
    json a = Ask(request);
    EXPECT_EQ(a["ok"], false) << request.dump();
    EXPECT_NE(a.value("error", "").find(part), std::string::npos) << request.dump() << " -> " << a.dump();
  }
  // Returns void because the ASSERT macros need it. They leave this helper when the shape is
  // wrong, before the loop could index past the end, but the calling test goes on. The tolerance
  // allows for float angles that went through a rotation and back.
  static void ExpectVec(const json& v, std::vector<double> expected) {
    ASSERT_TRUE(v.is_array()) << v.dump();
    ASSERT_EQ(v.size(), expected.size()) << v.dump();
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(v[k].get<double>(), expected[k], 1e-4) << v.dump();
  }

  fs::path dir_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<AutomationDriver> driver_;
};

TEST_F(AutomationTest, StepRunSceneTransformAndLoad) {
  json scene = Ok({{"cmd", "scene"}});
  // Compares the whole answer, so an extra key fails as well as a wrong value.
  EXPECT_EQ(scene, json({{"ok", true}, {"scene", "Probe"}, {"frame", 0}, {"time", 0.0}, {"timeScale", 1.0}}));

  json step = Ok({{"cmd", "step"}, {"frames", 3}});
  EXPECT_EQ(step["frame"], 3);
  EXPECT_NEAR(step["time"].get<double>(), 3.0 / 60.0, 1e-6);
  // Half a second is 30 frames on top of the 3 already stepped.
  EXPECT_EQ(Ok({{"cmd", "run"}, {"seconds", 0.5}})["frame"], 33);
  // Equal to the frame number, so Update ran once in each frame stepped.
  EXPECT_EQ(Get("/Root", "count"), 33);

  json t = Ok({{"cmd", "transform"}, {"path", "/Root/Child"}});
  ExpectVec(t["position"], {1, 2, 0});
  ExpectVec(t["localPosition"], {0, 2, 0});
  ExpectVec(t["rotation"], {0, 90, 0});
  ExpectVec(t["localRotation"], {0, 0, 0});
  EXPECT_EQ(t["active"], true);
  EXPECT_EQ(Ok({{"cmd", "transform"}, {"path", "/Root/Hidden"}})["active"], false);
  ExpectError({{"cmd", "transform"}, {"path", "/Nope"}}, "no object at /Nope");

  // The answer comes once the switch has happened.
  json load = Ok({{"cmd", "load"}, {"scene", "Empty"}});
  EXPECT_EQ(load["scene"], "Empty");
  // One more than 33: the switch takes a frame, and the request steps it before it answers.
  EXPECT_EQ(load["frame"], 34);
  EXPECT_EQ(Ok({{"cmd", "scene"}})["scene"], "Empty");
  ExpectError({{"cmd", "load"}, {"scene", "Missing"}}, "Missing");
  // The failed load left the running scene in place.
  EXPECT_EQ(Ok({{"cmd", "scene"}})["scene"], "Empty");
}

TEST_F(AutomationTest, TransformFieldsThroughGetAndSet) {
  auto request = [](const char* cmd, const char* path, const char* field) {
    return json{{"cmd", cmd}, {"path", path}, {"component", "Transform"}, {"field", field}};
  };
  // Counts the inactive Hidden along with Child.
  EXPECT_EQ(Ok(request("get", "/Root", "childCount"))["value"], 2);
  ExpectVec(Ok(request("get", "/Root/Child", "position"))["value"], {1, 2, 0});
  ExpectVec(Ok(request("get", "/Root/Child", "rotation"))["value"], {0, 90, 0});

  // Set in turn on one object; each reads back as written, the transform request agreeing.
  const std::pair<const char*, json> cases[] = {
      {"localPosition", {0, 3, 0}}, {"position", {4, 5, 6}},      {"localRotation", {10, 20, 30}},
      {"rotation", {0, 45, 0}},     {"eulerAngles", {0, 135, 0}}, {"localEulerAngles", {5, 0, 0}},
      {"localScale", {2, 1, 0.5}},
  };
  // The order matters, since the writes pile up on one object: the last rotation written, a local
  // pitch of 5, and the last scale are what the checks after the loop read.
  for (const auto& [field, value] : cases) {
    SCOPED_TRACE(field);
    Ok(With(request("set", "/Root/Child", field), {{"value", value}}));
    const json got = Ok(request("get", "/Root/Child", field))["value"];
    ExpectVec(got, value.get<std::vector<double>>());
    const std::string name = field;
    const json t = Ok({{"cmd", "transform"}, {"path", "/Root/Child"}});
    // The transform request has no keys for the two euler names, so they are compared with the
    // rotation they stand for. Fields without a counterpart there are skipped by the `contains`
    // below.
    const char* same = name == "eulerAngles" ? "rotation" : name == "localEulerAngles" ? "localRotation" : field;
    if (t.contains(same)) ExpectVec(t[same], got.get<std::vector<double>>());
  }
  // The root is not scaled, so the child's world scale is its local one.
  ExpectVec(Ok(request("get", "/Root/Child", "lossyScale"))["value"], {2, 1, 0.5});
  // The parent yaws 90 degrees, the child pitches 5 down.
  ExpectVec(Ok(request("get", "/Root/Child", "forward"))["value"], {0.9961947, -0.0871557, 0});

  ExpectError(With(request("set", "/Root/Child", "forward"), {{"value", {1, 0, 0}}}), "Transform.forward is read-only");
  ExpectError(With(request("set", "/Root/Child", "position"), {{"value", "up"}}), "position");
  ExpectError(request("get", "/Root/Child", "bogus"), "unknown field \"bogus\" of Transform");
}

TEST_F(AutomationTest, FieldsMethodsAndClassFields) {
  struct Case {
    const char* field;
    json initial, set, after;
  };
  // Cases run in order on one object, so a field's later case starts from what the earlier one
  // left: target goes from /Root to /Root/Child to /Other to null. The form with "ref" names a
  // component, and what is stored is the object it sits on.
  const Case cases[] = {
      {"count", 0, 7, 7},
      {"speed", 1.5, 0.1, 0.1},
      {"armed", false, true, true},
      {"label", "probe", "ninja", "ninja"},
      {"offset", {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
      {"mode", 2, 0, 0},
      {"target", "/Root", "/Root/Child", "/Root/Child"},
      {"target", "/Root/Child", {{"ref", "/Other#AutomationProbe"}}, "/Other"},
      {"target", "/Other", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Get("/Other", c.field), c.initial);
    json set = Ok(
        {{"cmd", "set"}, {"path", "/Other"}, {"component", "AutomationProbe"}, {"field", c.field}, {"value", c.set}});
    // Compared exactly, not with a tolerance: `speed` is a float, yet 0.1 must come back as 0.1
    // and not as 0.10000000149.
    EXPECT_EQ(set["value"], c.after);
    EXPECT_EQ(Get("/Other", c.field), c.after);
  }
  // The base type's fields and finding a component by its base type.
  EXPECT_EQ(Ok({{"cmd", "get"}, {"path", "/Other"}, {"component", "Behaviour"}, {"field", "enabled"}})["value"], true);

  const json call = {{"cmd", "call"}, {"path", "/Other"}, {"component", "AutomationProbe"}};
  EXPECT_EQ(Ok(With(call, {{"method", "Add"}, {"args", {2, 3}}}))["value"], 5);
  EXPECT_EQ(Ok(With(call, {{"method", "Aim"}, {"args", {"/Root/Child"}}}))["value"], nullptr);
  EXPECT_EQ(Get("/Other", "target"), "/Root/Child");

  EXPECT_EQ(Ok({{"cmd", "static"}, {"class", "AutomationProbe"}, {"field", "level"}})["value"], 1);
  Ok({{"cmd", "setstatic"}, {"class", "AutomationProbe"}, {"field", "level"}, {"value", 4}});
  // Read from C++ directly, to show that the request wrote the variable itself.
  EXPECT_EQ(AutomationProbe::level, 4);

  const json get = {{"cmd", "get"}, {"path", "/Other"}, {"component", "AutomationProbe"}, {"field", "count"}};
  // Most entries change one thing in a request that works, so the error can come from that change
  // alone.
  const std::pair<json, const char*> errors[] = {
      {With(get, {{"path", "/Nope"}}), "no object at /Nope"},
      {With(get, {{"component", "Rigidbody"}}), "no component Rigidbody on /Other"},
      {With(get, {{"field", "nope"}}), "unknown field \"nope\""},
      {{{"cmd", "get"}, {"path", "/Other"}}, "missing \"component\""},
      {With(get, {{"cmd", "set"}, {"value", "many"}}), "expected a number"},
      {With(get, {{"cmd", "set"}, {"field", "target"}, {"value", "/Nope"}}), "no object at /Nope"},
      {With(call, {{"method", "Nope"}}), "unknown method \"Nope\""},
      {With(call, {{"method", "Add"}, {"args", {1}}}), "expected 2 arguments"},
      {With(call, {{"method", "Aim"}, {"args", {"/Nope"}}}), "no object at /Nope"},
      {{{"cmd", "static"}, {"class", "Nope"}, {"field", "x"}}, "unknown class Nope"},
      {{{"cmd", "setstatic"}, {"class", "AutomationProbe"}, {"field", "level"}, {"value", "x"}}, "expected a number"},
      {{{"cmd", "step"}, {"frames", -1}}, "\"frames\" must be"},
      {{{"cmd", "dance"}}, "unknown cmd \"dance\""},
      {{{"frames", 1}}, "missing \"cmd\""},
      {json::array({1}), "JSON object"},
  };
  for (const auto& [request, part] : errors) ExpectError(request, part);
  // Text that does not parse gets an ordinary error answer rather than an exception.
  EXPECT_EQ(json::parse(driver_->Handle("{not json")), json({{"ok", false}, {"error", "bad JSON"}}));
  // Frame 1 also shows that none of the refused requests, the step of -1 among them, moved the
  // game on.
  EXPECT_EQ(Ok({{"cmd", "step"}, {"frames", 1}})["frame"], 1);  // still answering
}

TEST_F(AutomationTest, ClassConstantsAndTablesReadAndConstantsRefuseWrites) {
  auto stat = [](const char* field) { return json{{"cmd", "static"}, {"class", "AutomationProbe"}, {"field", field}}; };
  // Spelled with json::array because a plain braced list of string pairs would become an object,
  // {"a": "b", "c": "d"}.
  const json kGrid = json::array({json::array({"a", "b"}), json::array({"c", "d"})});
  struct Read {
    json request, value;
  };
  // "index" is one number or a list with one number for each level: on kGrid, 1 gives the row c,
  // d, and [1, 0] the first entry of that row, "c".
  const Read reads[] = {
      {stat("kMaxLevel"), 9},
      {stat("kTitle"), "Probe"},
      {stat("names"), {"kage", "ryu"}},
      {stat("kGrid"), kGrid},
      {With(stat("kGrid"), {{"index", 1}}), {"c", "d"}},
      {With(stat("kGrid"), {{"index", {1, 0}}}), "c"},
      {With(stat("names"), {{"index", {1}}}), "ryu"},
      {{{"cmd", "get"}, {"path", "/Other"}, {"component", "AutomationProbe"}, {"field", "marks"}, {"index", 2}}, 6},
  };
  for (const Read& r : reads) EXPECT_EQ(Ok(r.request)["value"], r.value) << r.request.dump();

  // A refused write changes nothing.
  const std::pair<json, const char*> refused[] = {
      {With(stat("kMaxLevel"), {{"cmd", "setstatic"}, {"value", 3}}), "AutomationProbe.kMaxLevel is read-only"},
      {With(stat("kGrid"),
            {{"cmd", "setstatic"}, {"value", json::array({json::array({"x", "y"}), json::array({"z", "w"})})}}),
       "AutomationProbe.kGrid is read-only"},
      {With(stat("names"), {{"cmd", "setstatic"}, {"value", {"a", "b", "c"}}}), "expected 2 elements, got 3"},
      {With(stat("names"), {{"cmd", "setstatic"}, {"value", {"a", 1}}}), "element 1: expected a string"},
      {With(stat("kGrid"), {{"index", {0, 2}}}), "index 2 is outside a list of 2"},
      {With(stat("kGrid"), {{"index", {0, 0, 0}}}), "\"index\" needs a list"},
      {With(stat("kMaxLevel"), {{"index", "first"}}), "must be a whole number"},
  };
  for (const auto& [request, part] : refused) ExpectError(request, part);
  // The whole answer is compared, so a refusal holds these two keys and nothing more.
  EXPECT_EQ(Ask(refused[0].first), json({{"ok", false}, {"error", "AutomationProbe.kMaxLevel is read-only"}}));
  EXPECT_EQ(Ok(stat("kMaxLevel"))["value"], 9);
  EXPECT_EQ(Ok(stat("kGrid"))["value"], kGrid);
  // The refused write of "a", 1 fails at its second element. Both names being unchanged shows that
  // the first was not stored on the way.
  EXPECT_EQ(Ok(stat("names"))["value"], json({"kage", "ryu"}));

  // A table that is not a constant takes a whole new table of its size.
  EXPECT_EQ(Ok(With(stat("names"), {{"cmd", "setstatic"}, {"value", {"kuro", "shiro"}}}))["value"],
            json({"kuro", "shiro"}));
  EXPECT_EQ(AutomationProbe::names[1], "shiro");
}

TEST_F(AutomationTest, FindListsInactiveObjectsWithTheirState) {
  GameObject* keeper = runtime_->world().sceneManager().activeScene()->CreateObject("Keeper");
  keeper->tag = "Player";
  // Moves the object out of the active scene's care, yet a search must still find it; the expected
  // list has it after the scene's own objects.
  DontDestroyOnLoad(keeper);
  auto entry = [](const char* path, bool active) { return json{{"path", path}, {"active", active}}; };
  EXPECT_EQ(Ok({{"cmd", "find"}, {"name", "Child"}})["paths"], json::array({entry("/Root/Child", true)}));
  EXPECT_EQ(Ok({{"cmd", "find"}, {"tag", "Player"}})["paths"],
            json::array({entry("/Root", true), entry("/Root/Hidden", false), entry("/Keeper", true)}));
  EXPECT_EQ(Ok({{"cmd", "find"}, {"component", "AutomationProbe"}})["paths"],
            json::array({entry("/Root", true), entry("/Root/Hidden", false), entry("/Other", true)}));
  // No match is an empty list, while a component type that is not registered, as below, is an
  // error.
  EXPECT_EQ(Ok({{"cmd", "find"}, {"name", "Nobody"}})["paths"], json::array());
  ExpectError({{"cmd", "find"}, {"component", "Unicorn"}}, "unknown component type Unicorn");
  // Name, tag and component are alternatives and cannot be combined in one search.
  ExpectError({{"cmd", "find"}, {"name", "Root"}, {"tag", "Player"}}, "exactly one");
}

TEST_F(AutomationTest, UntilStepsToTheValueOrFails) {
  const json until = {{"cmd", "until"}, {"path", "/Root"}, {"component", "AutomationProbe"}, {"field", "count"}};
  // The value is tested before any step, so the same request repeated below answers 0 frames.
  EXPECT_EQ(Ok(With(until, {{"eq", 10}, {"max_frames", 100}}))["frames"], 10);
  EXPECT_EQ(Ok(With(until, {{"eq", 10}, {"max_frames", 100}}))["frames"], 0);  // already there
  ExpectError(With(until, {{"eq", 3}, {"max_frames", 5}}), "in 5 frames");
  // 10 frames from the first request, none from the second, and the 5 that the failed one used up:
  // a request that times out has still moved the game.
  EXPECT_EQ(Ok({{"cmd", "scene"}})["frame"], 15);
  // Numbers compare with a small tolerance, other kinds exactly.
  EXPECT_EQ(Ok(With(until, {{"field", "speed"}, {"eq", 1.500001}, {"max_frames", 0}}))["frames"], 0);
  EXPECT_EQ(Ok(With(until, {{"field", "offset"}, {"eq", {1, 2, 3}}, {"max_frames", 0}}))["frames"], 0);
  // A bool does not equal a number, so false never matches 0 and the wait runs out.
  ExpectError(With(until, {{"field", "armed"}, {"eq", 0}, {"max_frames", 2}}), "last value false");
  // An object that is not there yet is waited for, not an error at once.
  ExpectError(With(until, {{"path", "/Later"}, {"eq", 1}, {"max_frames", 2}}), "no object at /Later");

  // "static" takes Class.field in place of path, component and field. With max_frames 0 the value
  // is tested once and nothing is stepped.
  EXPECT_EQ(Ok({{"cmd", "until"}, {"static", "AutomationProbe.level"}, {"eq", 1}, {"max_frames", 0}})["frames"], 0);
  ExpectError({{"cmd", "until"}, {"static", "AutomationProbe.nope"}, {"eq", 1}, {"max_frames", 9}}, "nope");
  ExpectError({{"cmd", "until"}, {"static", "AutomationProbe.level"}, {"max_frames", 9}}, "missing \"eq\"");
}

TEST_F(AutomationTest, InputRequestsReachBehaviours) {
  auto step = [&](int n) { Ok({{"cmd", "step"}, {"frames", n}}); };
  // A tap is down one frame and up the next.
  Ok({{"cmd", "button"}, {"name", "Jump"}, {"action", "tap"}});
  step(1);
  EXPECT_EQ(Get("/Root", "jumpDown"), 1);
  EXPECT_EQ(Get("/Root", "jumpHeld"), 1);
  EXPECT_EQ(Get("/Root", "jumpUp"), 0);
  // The tap's release falls on the first of these frames; the second shows that neither edge is
  // reported again.
  step(2);
  EXPECT_EQ(Get("/Root", "jumpHeld"), 1);
  EXPECT_EQ(Get("/Root", "jumpUp"), 1);

  Ok({{"cmd", "key"}, {"name", "E"}, {"action", "press"}});
  step(3);
  Ok({{"cmd", "key"}, {"name", "E"}, {"action", "release"}});
  step(1);
  Ok({{"cmd", "key"}, {"name", "E"}, {"action", "tap"}});
  step(2);
  // Two presses: one held for 3 frames and a tap held for 1, which makes 4 frames held.
  EXPECT_EQ(Get("/Root", "keyDown"), 2);
  EXPECT_EQ(Get("/Root", "keyHeld"), 4);
  ExpectError({{"cmd", "key"}, {"name", "E"}, {"action", "wiggle"}}, "press, release or tap");

  // The stick holds until changed; a look delta lasts one frame.
  Ok({{"cmd", "stick"}, {"x", 0.5}, {"y", -0.25}});
  Ok({{"cmd", "look"}, {"x", 3}, {"y", 4}});
  step(1);
  ExpectVec(Get("/Root", "stick"), {0.5, -0.25});
  ExpectVec(Get("/Root", "look"), {3, 4});
  // With no new request in between, this frame tells the two apart: the stick stays and the look
  // falls back to zero.
  step(1);
  ExpectVec(Get("/Root", "stick"), {0.5, -0.25});
  ExpectVec(Get("/Root", "look"), {0, 0});
  ExpectError({{"cmd", "stick"}, {"x", 1}}, "missing \"y\"");
}

// Values that would overflow a field, the stack or the camera are refused,
// naming the request's key, and the session goes on.
TEST_F(AutomationTest, HostileValuesAreRefused) {
  const json set = {{"cmd", "set"}, {"path", "/Other"}, {"component", "AutomationProbe"}};
  // Kept as text and joined into the requests by hand, since building them as json and dumping
  // them would recurse through all the levels in the test itself.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // The numbers sit where a careless conversion goes wrong. 4294967296 is 2^32 and would wrap to 0
  // in a 32-bit int; 18446744073709551615 is 2^64 - 1 and would turn into -1 when signed. 1e39 is
  // above the largest float, about 3.4e38. A look of 3e38 does fit a float, but two of them added
  // up would be infinite, so looks have a tighter limit.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"cmd":"set","path":"/Other","component":"AutomationProbe","field":"marks","value":)" + deep + "}",
       "request nested deeper than 128 levels"},
      {R"({"cmd":"call","path":"/Other","component":"AutomationProbe","method":"Add","args":[)" + deep + ",1]}",
       "nested deeper than"},
      {R"({"cmd":"until","static":"AutomationProbe.level","max_frames":1,"eq":)" + deep + "}", "nested deeper than"},
      {With(set, {{"field", "count"}, {"value", 1e300}}).dump(), "expected an integer in -2147483648..2147483647"},
      {With(set, {{"field", "count"}, {"value", 4294967296}}).dump(), "expected an integer in"},
      {With(set, {{"field", "count"}, {"value", 18446744073709551615u}}).dump(), "number out of range"},
      {With(set, {{"field", "speed"}, {"value", 1e300}}).dump(), "out of range for a float"},
      {With(set, {{"field", "offset"}, {"value", {0, 1e39, 0}}}).dump(), "out of range for a float"},
      {R"({"cmd":"look","x":3e38,"y":0})", "\"x\" must lie in"},
      {R"({"cmd":"look","x":0,"y":-1e5})", "\"y\" must lie in"},
      {R"({"cmd":"stick","x":2,"y":0})", "\"x\" must lie in -1..1"},
  };
  for (const auto& [request, part] : cases) {
    // Cut short because some of these requests are 400000 characters long.
    SCOPED_TRACE(request.substr(0, 80));
    const json a = json::parse(driver_->Handle(request));
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a.value("error", "").find(part), std::string::npos) << a.dump();
  }
  // Steps some frames so that a value that had slipped through would show up in `travelled`. The
  // offset is checked whole, as just its middle number was out of range.
  Ok({{"cmd", "step"}, {"frames", 5}});
  EXPECT_EQ(Get("/Other", "speed"), 1.5);
  ExpectVec(Get("/Other", "offset"), {1, 2, 3});
  ExpectVec(Get("/Root", "travelled"), {0, 0});
}

TEST_F(AutomationTest, ClickNeedsAnActiveInteractableButton) {
  const TypeInfo* button = TypeRegistry::Find("Button");
  if (!button) {
    DefineType<StandInButton, Behaviour>("Button", [](TypeBuilder<StandInButton>& t) {
      t.Field("interactable", &StandInButton::interactable).Method("Click", &StandInButton::Click);
    });
    button = TypeRegistry::Find("Button");
  }
  Scene& scene = *runtime_->world().sceneManager().activeScene();
  GameObject* play = scene.CreateObject("Play");
  // Built through the registered factory, so the test works with whichever type goes by the name
  // Button.
  Component* c = play->Attach(button->factory());
  GameObject* off = scene.CreateObject("Off");
  off->Attach(button->factory());
  off->SetActive(false);

  const json click = {{"cmd", "click"}, {"path", "/Play"}};
  Ok(click);
  // The cast gives null for another Button type; then the accepted request is the whole check.
  if (auto* standIn = dynamic_cast<StandInButton*>(c)) {
    EXPECT_EQ(standIn->clicks, 1);
  }
  std::string err;
  ASSERT_TRUE(TypeRegistry::SetField(*c, "interactable", Value::Bool(false), err)) << err;
  ExpectError(click, "/Play is not interactable");
  // This button is interactable, so it is the inactive object alone that gets the click refused.
  ExpectError({{"cmd", "click"}, {"path", "/Off"}}, "/Off is inactive");
  ExpectError({{"cmd", "click"}, {"path", "/Root"}}, "no Button at /Root");
}

// A template because json and ordered_json are different types. The keys come in the object's own
// order, which is sorted for json and as written for ordered_json.
template <typename J>
std::vector<std::string> Keys(const J& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(AutomationTest, TracesPrefsAndSessionAnswers) {
  Ok({{"cmd", "step"}, {"frames", 2}});
  // Throws away what was logged so far, so the next request holds the warning alone.
  Ok({{"cmd", "log"}});
  Log::Warning("guard {} alerted", 3);
  json lines = Ok({{"cmd", "log"}})["lines"];
  EXPECT_EQ(lines, json::array({{{"frame", 2}, {"level", "warning"}, {"text", "guard 3 alerted"}}}));
  EXPECT_EQ(Ok({{"cmd", "log"}})["lines"], json::array());  // since the last request

  // Frame 5 lies ahead of the game's frame 2: the answer must give the event as recorded, not
  // stamp it anew.
  AudioTrace::Record({5, 0.25f, "/Root", "play", "whoosh", true, 1.25f, 0.5f, true});
  json events = Ok({{"cmd", "audio"}})["events"];
  ASSERT_EQ(events.size(), 1u);
  // Answer keys are part of the protocol: order and names.
  EXPECT_EQ(json::parse(driver_->Handle(R"({"cmd":"audio"})"))["events"], json::array());
  // Recorded a second time because the requests above emptied the trace.
  AudioTrace::Record({5, 0.25f, "/Root", "play", "whoosh", true, 1.25f, 0.5f, true});
  // Parsed as ordered_json, since plain json sorts its keys and would hide the order in the text.
  auto ordered = nlohmann::ordered_json::parse(driver_->Handle(R"({"cmd":"audio"})"))["events"][0];
  EXPECT_EQ(Keys(ordered),
            (std::vector<std::string>{"frame", "time", "source", "event", "clip", "loop", "pitch", "volume", "muted"}));
  EXPECT_EQ(events[0], json({{"frame", 5},
                             {"time", 0.25},
                             {"source", "/Root"},
                             {"event", "play"},
                             {"clip", "whoosh"},
                             {"loop", true},
                             {"pitch", 1.25},
                             {"volume", 0.5},
                             {"muted", true}}));

  KeyValueStore::Default().SetInt("unlockedLevel", 3);
  KeyValueStore::Default().SetInt("coins", -2);
  EXPECT_EQ(Ok({{"cmd", "prefs"}})["values"], json({{"coins", -2}, {"unlockedLevel", 3}}));

  EXPECT_EQ(Ok({{"cmd", "ads"}})["events"], json::array());
  // Until this hook is set the list is empty; afterwards the JSON text it returns becomes the
  // answer's events.
  driver_->adsEvents = [] { return std::string(R"([{"service":"A","event":"loaded"}])"); };
  EXPECT_EQ(Ok({{"cmd", "ads"}})["events"], json::parse(R"([{"service":"A","event":"loaded"}])"));
  ExpectError({{"cmd", "screenshot"}, {"file", "x.png"}}, "screenshot needs a window or --offscreen");

  const std::string hash = Ok({{"cmd", "hash"}})["hash"];
  EXPECT_EQ(hash.size(), 16u);
  // Equal to a hash taken directly afterwards, so asking for it does not change the world. 16 hex
  // digits hold its 64 bits.
  EXPECT_EQ(hash, HashToHex(HashWorld(runtime_->world())));

  // Run answers line by line and stops at quit, leaving the rest unread.
  std::istringstream in("{\"cmd\":\"step\",\"frames\":1}\n\n{\"cmd\":\"quit\"}\n{\"cmd\":\"step\",\"frames\":1}\n");
  std::ostringstream out;
  driver_->Run(in, out);
  // Four lines give two answers: the blank one gets none and the step after quit is not run. Frame
  // 3 at 60 a second is 0.05 s.
  EXPECT_EQ(out.str(), "{\"ok\":true,\"frame\":3,\"time\":0.05}\n{\"ok\":true}\n");
  EXPECT_TRUE(driver_->quitRequested());
  EXPECT_TRUE(runtime_->quitRequested());
}

// ---- world hash, recording and replay ---------------------------------------

// The same inputs on the same frames; `extra` runs once at frame 30.
std::string Drive(AutomationDriver& d, const std::function<void()>& extra = {}) {
  auto ask = [&](const char* r) { EXPECT_NE(d.Handle(r).find("\"ok\":true"), std::string::npos) << r; };
  // Holds for all 60 frames, as nothing changes the stick again.
  ask(R"({"cmd":"stick","x":0.5,"y":1})");
  ask(R"({"cmd":"step","frames":30})");
  // Runs between frames 30 and 31, so a change has 30 frames in which to spread or be lost before
  // the hash.
  if (extra) extra();
  ask(R"({"cmd":"button","name":"Jump","action":"tap"})");
  ask(R"({"cmd":"step","frames":30})");
  return d.Handle(R"({"cmd":"hash"})");
}

TEST_F(AutomationTest, HashRepeatsForIdenticalRunsAndSeesChanges) {
  const std::string first = Drive(*driver_);
  auto again = [&](const std::function<void(Runtime&)>& change) {
    // The restart also resets the class fields, so one change does not leak into the next run.
    Restart();
    return Drive(*driver_, [&] { change(*runtime_); });
  };
  auto probe = [](Runtime& rt, const char* path) {
    return rt.world().sceneManager().activeScene()->FindByPath(path)->GetComponent<AutomationProbe>();
  };
  EXPECT_EQ(again([](Runtime&) {}), first);
  // -0 and 0 are the same state.
  EXPECT_EQ(again([&](Runtime& rt) { probe(rt, "/Root/Hidden")->offset.z = -0.0f; }),
            again([&](Runtime& rt) { probe(rt, "/Root/Hidden")->offset.z = 0.0f; }));

  // One change a run, each to a different part of the state. The label belongs to an inactive
  // object, which the hash must cover too.
  const std::pair<const char*, std::function<void(Runtime&)>> changes[] = {
      {"field", [&](Runtime& rt) { probe(rt, "/Root/Hidden")->label = "other"; }},
      {"reference",
       [&](Runtime& rt) {
         probe(rt, "/Other")->target = rt.world().sceneManager().activeScene()->FindByPath("/Other");
       }},
      {"transform",
       [](Runtime& rt) {
         rt.world().sceneManager().activeScene()->FindByPath("/Root/Child")->transform()->SetLocalScale(Vec3(2));
       }},
      {"active",
       [](Runtime& rt) { rt.world().sceneManager().activeScene()->FindByPath("/Root/Child")->SetActive(false); }},
      {"class field", [](Runtime&) { AutomationProbe::level = 9; }},
      {"input",
       [](Runtime& rt) {
         // The look lasts one frame, but the probe adds its 0.001 to `travelled`, so it still
         // tells 30 frames later.
         rt.input().Queue({InputEvent::Kind::Look, "", 0, 0.001f, kSourceAutomation});
       }},
      // Nothing in the scene shows these yet; later draws would.
      {"random draw", [](Runtime&) { Random::NextBits(); }},
      {"random seed", [](Runtime&) { Random::InitState(2); }},
  };
  for (const auto& [what, change] : changes) EXPECT_NE(again(change), first) << what;
}

// Events are kept beside the hash because two runs could end in the same state with an event
// applied on different frames.
struct Recorded {
  std::vector<std::vector<InputEvent>> applied;  // per frame
  uint64_t hash = 0;
};

// Tricky input for the deferral rules: taps, a re-press inside one frame, a key that raises a button.
void DriveTricky(Runtime& rt, AutomationDriver& d, int frames) {
  using K = InputEvent::Kind;
  // Stepping one frame at a time puts the input between frames, so what is queued at `f` meets
  // frame f + 1.
  for (int f = 0; f < frames; ++f) {
    if (f % 7 == 0) d.Handle(R"({"cmd":"button","name":"Jump","action":"tap"})");
    if (f % 11 == 0) {
      // Three changes of one key before a single frame. Space ends up held until the release
      // below, first queued at 0 and let go at 5; at 44 both conditions hold and four changes
      // meet.
      rt.input().Queue({K::KeyDown, "Space", 0, 0, kSourceKeyboard});
      rt.input().Queue({K::KeyUp, "Space", 0, 0, kSourceKeyboard});
      rt.input().Queue({K::KeyDown, "Space", 0, 0, kSourceKeyboard});
    }
    if (f % 13 == 5) rt.input().Queue({K::KeyUp, "Space", 0, 0, kSourceKeyboard});
    // Goes through x = -1, 1, 0 at f = 0, 17, 34 and then repeats. The doubled braces are how fmt
    // writes a single one.
    if (f % 17 == 0) d.Handle(fmt::format(R"({{"cmd":"stick","x":{},"y":0.5}})", (f % 3) - 1.0));
    if (f % 5 == 0) d.Handle(R"({"cmd":"look","x":1.5,"y":-2})");
    d.Handle(R"({"cmd":"step","frames":1})");
  }
}

TEST_F(AutomationTest, ReplayReproducesTheRecordedRun) {
  const std::string file = (dir_ / "run.kagerec").string();
  constexpr int kFrames = 130;
  Recorded original;
  // Both maps are keyed by frame number, so the replay can look up what its own frame should
  // bring.
  std::map<int64_t, std::vector<PointerEvent>> pointersNoted;
  std::map<int64_t, std::optional<Vec2>> hoverSeen;
  {
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file, 1, "Probe", error)) << error;
    // The hook refers to the recorder, which ends with this block, so no frame may run on this
    // runtime afterwards; Restart below discards it together with the hook.
    runtime_->afterFrame = [&] {
      // Clicks, touches and the resting mouse reach the UI beside the input system.
      const int64_t f = Time::frameCount;
      // Frames 3, 26, 49 and so on, with the id switching between 1 and 0. On frame 3 the press is
      // at x 13.5, y 0 and the release at y 7.
      if (f % 23 == 3) {
        const PointerEvent down{PointerEvent::Kind::Down, static_cast<int>(f % 2), 10.5f + f, 0.0f};
        recorder.NotePointer(down);
        recorder.NotePointer({PointerEvent::Kind::Up, down.id, down.x, 7.0f});
        pointersNoted[f] = {down, {PointerEvent::Kind::Up, down.id, down.x, 7.0f}};
      }
      // Whole-number division: frames 1 to 19 rest at x 0, 20 to 39 have no mouse, 40 to 59 rest
      // at x 3, and so on. This covers a hover that stays, leaves and comes back elsewhere.
      const std::optional<Vec2> hover = f % 40 < 20 ? std::optional<Vec2>(Vec2(f / 40 * 3.0f, 2.0f)) : std::nullopt;
      recorder.NoteHover(hover);
      hoverSeen[f] = hover;
      // Comes after the notes, so that they are filed under the frame that has just run.
      recorder.AfterFrame(runtime_->input(), runtime_->world());
      original.applied.push_back(runtime_->input().AppliedEvents());
    };
    DriveTricky(*runtime_, *driver_, kFrames);
    original.hash = HashWorld(runtime_->world());
    recorder.Close(runtime_->world());
  }

  Restart();
  InputReplayer replayer;
  std::string error;
  ASSERT_TRUE(replayer.Open(file, error)) << error;
  EXPECT_EQ(replayer.seed(), 1u);
  EXPECT_EQ(replayer.startScene(), "Probe");
  EXPECT_EQ(replayer.lastFrame(), kFrames);
  bool drifted = false;
  std::vector<std::vector<InputEvent>> applied;
  std::optional<Vec2> hover;
  runtime_->beforeFrame = [&] {
    // Feeds the recorded input in before the frame reads it. The frame counter still shows the
    // previous frame here, hence the 1 added below.
    replayer.BeforeFrame(runtime_->input());
    const int64_t f = Time::frameCount + 1;
    // An empty result means nothing new, so the last hover stands. A result can itself hold no
    // position, which is how the mouse leaving comes through.
    if (replayer.hover()) hover = *replayer.hover();
    EXPECT_EQ(hover, hoverSeen[f]) << "frame " << f;
    // Looking up a frame without pointers adds an empty list, so such frames are checked for
    // having none.
    const auto& noted = pointersNoted[f];
    ASSERT_EQ(replayer.pointers().size(), noted.size()) << "frame " << f;
    for (size_t k = 0; k < noted.size(); ++k) {
      const PointerEvent& a = replayer.pointers()[k];
      // Compared exactly: coordinates must survive being written to the file and read back without
      // rounding.
      EXPECT_TRUE(a.kind == noted[k].kind && a.id == noted[k].id && a.x == noted[k].x && a.y == noted[k].y)
          << "frame " << f << " pointer " << k;
    }
  };
  runtime_->afterFrame = [&] {
    // Once drifted, AfterFrame is not called again, so `error` keeps the message of the first
    // drift.
    drifted = drifted || !replayer.AfterFrame(runtime_->world(), error);
    applied.push_back(runtime_->input().AppliedEvents());
  };
  while (!replayer.finished()) runtime_->Frame(Runtime::kHeadlessFrame);
  EXPECT_FALSE(drifted) << error;
  // Compared frame by frame, so an event that was put off must be put off to the same frame again.
  EXPECT_EQ(applied, original.applied);
  EXPECT_EQ(HashWorld(runtime_->world()), original.hash);
  // Zero is the value before any hash is taken, so this shows that the comparison above had
  // something to compare.
  EXPECT_GT(original.hash, 0u);
}

TEST_F(AutomationTest, TamperedRecordingStopsWithADriftError) {
  const std::string file = (dir_ / "run.kagerec").string();
  {
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file, 1, "Probe", error)) << error;
    runtime_->afterFrame = [&] { recorder.AfterFrame(runtime_->input(), runtime_->world()); };
    Drive(*driver_);
    recorder.Close(runtime_->world());
  }
  // Push the stick a little further than was recorded.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t at = s.find("\"x\":0.5");
  // Stops here when nothing was found, because replacing at npos would throw.
  ASSERT_NE(at, std::string::npos) << s;
  // The 7 characters are the quoted x, the colon and 0.5. This is the first match, the stick set
  // before frame 1.
  s.replace(at, 7, "\"x\":0.6");
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // replayer opens it.
  std::ofstream(file) << s;

  Restart();
  InputReplayer replayer;
  std::string error;
  ASSERT_TRUE(replayer.Open(file, error)) << error;
  runtime_->beforeFrame = [&] { replayer.BeforeFrame(runtime_->input()); };
  bool ok = true;
  runtime_->afterFrame = [&] { ok = ok && replayer.AfterFrame(runtime_->world(), error); };
  while (ok && !replayer.finished()) runtime_->Frame(Runtime::kHeadlessFrame);
  EXPECT_FALSE(ok);
  // The stick is off from the first frame, yet the drift is reported at 60, the last frame Drive
  // steps: the replay does not compare hashes on each frame.
  EXPECT_EQ(Time::frameCount, 60);
  EXPECT_NE(error.find("frame 60"), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), ','), 1) << error;  // both hashes named

  // Replaces the file with a valid first line and an event kind that does not exist on the second.
  std::ofstream(file) << "{\"kage_recording\":1,\"seed\":1}\n{\"frame\":3,\"events\":[{\"kind\":\"Wave\"}]}\n";
  // Opening already fails, before any frame is replayed, and the ":2:" in the message is the
  // number of the bad line.
  EXPECT_FALSE(replayer.Open(file, error));
  EXPECT_NE(error.find(":2: unknown event kind \"Wave\""), std::string::npos) << error;
}

}  // namespace
}  // namespace kage

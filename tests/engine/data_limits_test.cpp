// Hostile data files: nesting that would overflow the stack, numbers beyond a
// double or beyond the field they fill. Each is an error naming the file and,
// where there is one, the field.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/input/input_bindings.h"
#include "fixtures/scratch_dir.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

// One int and one float field, since the two have different limits: a number can fit a double and
// still be too large for either.
class LimitsProbe : public Behaviour {
 public:
  int count = 0;
  float speed = 0.0f;
};

// These names are the JSON keys the cases use, and they come back in the errors as
// "LimitsProbe.count" and "LimitsProbe.speed".
KAGE_REGISTER(LimitsProbe, Behaviour) { t.Field("count", &LimitsProbe::count).Field("speed", &LimitsProbe::speed); }

// n must not be negative: the cast to size_t would turn it into an enormous reservation.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// An object with `depth` generations of children below it.
std::string Nested(int depth) {
  // Nested(1) gives {"name": "a", "children": [{"name": "leaf"}]}. Each generation adds two levels
  // of JSON nesting, one object and one array.
  return Repeat(R"({"name": "a", "children": [)", depth) + R"({"name": "leaf"})" + Repeat("]}", depth);
}
std::string Arrays(int depth) { return Repeat("[", depth) + Repeat("]", depth); }
// Wraps the given members in a complete scene with a single object A, which is why the errors
// speak of "/A". The text must hold whole members with no trailing comma, such as "count": 1e300.
std::string WithProbe(const std::string& fields) {
  return R"({"objects": [{"name": "A", "components": [{"type": "LimitsProbe", )" + fields + "}]}]}";
}
// Pose p0 built on p1, on p2, ... on p<n>.
std::string PoseChain(int n) {
  // PoseChain(2) makes p0 on p1, p1 on p2, and p2 with plain values. The JSON stays shallow
  // however long the chain, so it passes the nesting limit and has to be stopped where bases are
  // followed.
  std::string poses;
  for (int i = 0; i < n; ++i)
    poses += "\"p" + std::to_string(i) + "\": {\"base\": \"p" + std::to_string(i + 1) + "\"}, ";
  poses += "\"p" + std::to_string(n) + "\": {\"hips\": [0, 0, 0]}";
  return R"({"poses": {)" + poses + R"(}, "keys": [{"t": 0, "pose": "p0"}]})";
}

// A loader gives the error of loading a text, empty when it loaded.
using Loader = std::function<std::string(const std::string& text)>;

// Adapts a callable that returns success and fills an error string. The error starts empty on each
// call, and success gives an empty string whatever was written to it.
template <typename Load>
Loader ErrorOf(Load load) {
  return [load](const std::string& text) {
    std::string error;
    return load(text, error) ? std::string() : error;
  };
}

// The file name passed here is what the expected messages begin with; nothing is read from disk
// under it.
const Loader LoadScene = ErrorOf([](const std::string& t, std::string& e) {
  return SceneLoader::LoadSceneText(t, "scenes/Deep.json", "Deep", 0, e) != nullptr;
});
const Loader LoadTemplate = ErrorOf([](const std::string& t, std::string& e) {
  return SceneLoader::LoadTemplateText(t, "templates/deep.json", e) != nullptr;
});
const Loader LoadController = ErrorOf([](const std::string& t, std::string& e) {
  return AnimatorController::LoadFromText(t, "anim/deep.controller.json", e) != nullptr;
});
const Loader LoadClip = ErrorOf([](const std::string& t, std::string& e) {
  return AnimationClip::LoadFromText(t, "anim/deep.clip.json", e) != nullptr;
});
// Parse takes no file name, so its messages start with "bindings:" or with the field alone.
const Loader LoadBindings =
    ErrorOf([](const std::string& t, std::string& e) { return InputBindings::Parse(t, &e).has_value(); });

TEST(DataLimits, HostileFilesAreErrorsNamingFileAndField) {
  test::TestWorld tw;
  struct Case {
    const char* what;
    Loader load;
    std::string text;
    const char* mentions;
  };
  const Case cases[] = {
      {"scene children 10k deep", LoadScene, "{\n  \"objects\": [\n" + Nested(10000) + "]}",
       "scenes/Deep.json: nested deeper than 128 levels (line 3)"},
      {"scene value 10k deep", LoadScene, WithProbe(R"("count": )" + Arrays(10000)), "scenes/Deep.json: nested deeper"},
      {"scene number beyond a double", LoadScene, R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
       "scenes/Deep.json: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {"int field 1e300", LoadScene, WithProbe(R"("count": 1e300)"),
       "scenes/Deep.json: /A: LimitsProbe.count: expected an integer in -2147483648..2147483647"},
      {"int field -3e9", LoadScene, WithProbe(R"("count": -3000000000)"),
       "/A: LimitsProbe.count: expected an integer in"},
      {"int field 2^64-1", LoadScene, WithProbe(R"("count": 18446744073709551615)"),
       "/A: LimitsProbe.count: number out of range"},
      {"float field 1e300", LoadScene, WithProbe(R"("speed": 1e300)"),
       "/A: LimitsProbe.speed: number out of range for a float"},
      {"layer 2^32+1", LoadScene, R"({"objects": [{"name": "A", "layer": 4294967297}]})",
       "/A: layer: expected an integer 0..31"},
      {"template children 10k deep", LoadTemplate, Nested(10000), "templates/deep.json: nested deeper"},
      {"template number beyond a double", LoadTemplate, R"({"name": "A", "scale": [1, -1e400, 1]})",
       "templates/deep.json: [json.exception.out_of_range.406]"},
      {"controller 10k deep", LoadController, R"({"layers": )" + Arrays(10000) + "}",
       "anim/deep.controller.json: nested deeper"},
      {"controller number beyond a double", LoadController,
       R"({"parameters": {"X": {"type": "float", "default": 1e400}}})",
       "anim/deep.controller.json: [json.exception.out_of_range.406]"},
      {"clip pose chain 20k long", LoadClip, PoseChain(20000),
       "anim/deep.clip.json: poses.p63.base: poses built on poses more than 64 deep"},
      {"clip 10k deep", LoadClip, R"({"keys": )" + Arrays(10000) + "}", "anim/deep.clip.json: nested deeper"},
      {"clip number beyond a double", LoadClip, R"({"length": 1e400})", "anim/deep.clip.json: [json.exception"},
      {"bindings look speed 1e300", LoadBindings, R"({"gamepad": {"lookSpeed": 1e300}})",
       "'gamepad.lookSpeed' must lie in -100..100"},
      {"bindings axis scale -1e9", LoadBindings, R"({"mouse": {"axisScale": -1e9}})", "'mouse.axisScale' must lie in"},
      {"bindings touch pad scale 1e400", LoadBindings, R"({"mouse": {"touchPadScale": 1e400}})",
       "bindings: [json.exception.out_of_range.406]"},
      {"bindings 10k deep", LoadBindings, R"({"keys": {"Space": )" + Arrays(10000) + "}}", "bindings: nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = c.load(c.text);
    // A file that loads by mistake gives an empty error, which contains no message, so that fails
    // here too. The printout is cut because an error could be very long.
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error.substr(0, 300);
  }
}

TEST(DataLimits, DeepButReasonableTreesLoadWithTheirPaths) {
  test::TestWorld tw;
  std::string error;
  // Nesting here is 2 for the scene object and its list, 100 for the 50 generations and 1 for the
  // leaf: 103, under the limit of 128.
  auto scene = SceneLoader::LoadSceneText(R"({"objects": [)" + Nested(50) + "]}", "scenes/Deep.json", "Deep", 0, error);
  ASSERT_TRUE(scene) << error;
  const std::string path = Repeat("/a", 50) + "/leaf";
  GameObject* leaf = scene->FindByPath(path);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->Path(), path);
  // Errors deep in the tree name the whole path.
  const std::string bad = R"({"objects": [)" + Repeat(R"({"name": "a", "children": [)", 50) +
                          R"({"name": "leaf", "layer": 99})" + Repeat("]}", 50) + "]}";
  // Layer 99 lies outside 0..31. The fault sits in the leaf, so the message has to carry all 50
  // parents.
  EXPECT_FALSE(SceneLoader::LoadSceneText(bad, "scenes/Deep.json", "Deep", 0, error));
  EXPECT_NE(error.find("scenes/Deep.json: " + path + ": layer"), std::string::npos) << error;
}

TEST(DataLimits, TemplatesNestedInTemplatesStopAtALimit) {
  test::TestWorld tw;
  test::ScratchDir dir("data_limits");
  std::filesystem::create_directories(dir.path() / "templates");
  // Files t0 to t39 each hold a child made from the next file, and t40 ends the chain. There is no
  // cycle, so only a depth limit can stop it. The doubled braces are fmt's escapes for single
  // ones. Each stream is a temporary that closes at the end of its statement, so the files are
  // complete before loading starts.
  for (int i = 0; i < 40; ++i)
    std::ofstream(dir.path() / "templates" / fmt::format("t{}.json", i))
        << fmt::format(R"({{"name": "a", "children": [{{"template": "templates/t{}.json"}}]}})", i + 1);
  std::ofstream(dir.path() / "templates" / "t40.json") << R"({"name": "leaf"})";
  const auto root = Assets::Root();
  Assets::SetRoot(dir.path());
  const std::string error = LoadScene(R"({"objects": [{"template": "templates/t0.json"}]})");
  // t0 is the first asset and t31 the 32nd, so t32 is the one refused.
  EXPECT_NE(error.find("asset \"templates/t32.json\" is nested more than 32 assets deep"), std::string::npos) << error;
  // rfind with position 0 tests for a prefix. The "?" stands for an object whose entry gives a
  // template but no name.
  EXPECT_EQ(error.rfind("scenes/Deep.json: /?: template: templates/t0.json: /a/?: template: ", 0), 0u) << error;
  Assets::Clear();
  // The root is shared by the whole process, so the saved one goes back for later tests. The
  // checks above are EXPECTs, which do not return early, so a failed one still reaches this line.
  Assets::SetRoot(root);
}

}  // namespace
}  // namespace kage

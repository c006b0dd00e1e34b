// The demo runner: says each step once it is answered, fills in the answer's
// fields, stops at the first failure, and leaves its pictures in a folder of
// its own each run.
#include "engine/automation/demo_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// One script and its outcome. The script holds one request per line, played is the value Play must
// return, and said is the whole text written to the stream, compared exactly, with the failure
// message as its last line.
struct Case {
  const char* name;
  const char* script;
  bool played;
  const char* said;
};

TEST(DemoRunner, SaysEachAnsweredStepAndStopsAtTheFirstFailure) {
  const std::string deep = "{\"say\":\"one\"}\n{\"cmd\":" + std::string(200000, '[') + std::string(200000, ']') + "}\n";
  // In "story" the blank line is skipped, {frame} becomes 3 after the three-frame step, a step
  // without "say" prints nothing, and a field the answer lacks keeps its braces.
  const Case cases[] = {
      {"story",
       "{\"say\":\"title\"}\n"
       "\n"
       "{\"cmd\":\"step\",\"frames\":3,\"say\":\"at frame {frame}\"}\n"
       "{\"cmd\":\"step\",\"frames\":1,\"shot\":\"unrecorded.png\"}\n"
       "{\"cmd\":\"scene\",\"say\":\"in {scene}; {nothing} stays\"}\n",
       true, "title\nat frame 3\nin Empty; {nothing} stays\n"},
      {"failed request",
       "{\"cmd\":\"step\",\"frames\":1,\"say\":\"one\"}\n"
       "{\"cmd\":\"click\",\"path\":\"/Nowhere\",\"say\":\"never said\"}\n"
       "{\"say\":\"never reached\"}\n",
       false, "one\nThe demo stopped at line 2 (\"click\"): no object at /Nowhere\n"},
      {"not JSON", "{\"say\":\"one\"}\nstep 3\n", false,
       "one\nThe demo stopped: line 2 of its script is no JSON object.\n"},
      {"nested too deep", deep.c_str(), false,
       "one\nThe demo stopped: line 2 of its script is nested deeper than 128 levels.\n"},
      {"quit", "{\"cmd\":\"quit\",\"say\":\"bye\"}\n{\"say\":\"after the end\"}\n", true, "bye\n"},
  };
  test::ScratchDir dir("demo_runner");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeOptions options;
    options.dataDir = dir.path();
    options.assetRoot = fs::path(KAGE_SOURCE_DIR) / "assets";
    // Each case gets a new Runtime, so frames stepped by one script cannot shift the {frame}
    // another one prints.
    Runtime runtime(options);
    runtime.world().sceneManager().RegisterScene(
        "Empty", [](const std::string& n, int i, std::string&) { return std::make_unique<Scene>(n, i); });
    ASSERT_TRUE(runtime.world().sceneManager().LoadSceneNow("Empty"));
    std::ostringstream out;
    DemoRunner demo(runtime, out);
    std::istringstream script(c.script);
    EXPECT_EQ(demo.Play(script), c.played);
    EXPECT_EQ(out.str(), c.said);
    // Holds for "story" too, which asks for a picture while nothing is recording.
    EXPECT_EQ(demo.shots(), 0);
  }
  EXPECT_FALSE(fs::exists("unrecorded.png")) << "a shot without recording was written";
}

TEST(DemoRunner, EveryRunGetsAFolderOfItsOwn) {
  test::ScratchDir dir("demo_runner");
  std::string error;
  // Two calls in a row can fall within the same second, so the time in the name is not enough to
  // tell the folders apart.
  const fs::path first = DemoRunner::MakeFreshFolder(dir.path(), "kage-demo", error);
  const fs::path second = DemoRunner::MakeFreshFolder(dir.path(), "kage-demo", error);
  ASSERT_FALSE(first.empty()) << error;
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::is_directory(first) && fs::is_directory(second));
  EXPECT_EQ(first.parent_path(), dir.path());
  EXPECT_EQ(first.filename().string().rfind("kage-demo-2", 0), 0u) << first;  // kage-demo-YYYYMMDD-HHMMSS

  // A plain file stands where the parent folder should be, so the folder cannot be made and the
  // call must return an empty path with a reason.
  std::ofstream(dir.path() / "file") << "not a folder";
  EXPECT_TRUE(DemoRunner::MakeFreshFolder(dir.path() / "file", "kage-demo", error).empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kage

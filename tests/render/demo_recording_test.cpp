// The demo recorded offscreen: its shots land in its folder, and its video
// holds every second frame, the size of the window and the right way up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/automation/demo_runner.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/platform/video_player.h"
#include "fixtures/scratch_dir.h"
#include "offscreen_runtime.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 20;

// Mean colour of each cell of a 4x4 grid over a top-down RGBA picture.
std::vector<test::Rgb> Cells(const std::vector<uint8_t>& rgba, int width, int height) {
  std::vector<test::Rgb> cells;
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      test::Rgb sum{0, 0, 0};
      int n = 0;
      for (int y = cy * height / 4; y < (cy + 1) * height / 4; y += 2)
        for (int x = cx * width / 4; x < (cx + 1) * width / 4; x += 2, ++n) {
          const test::Rgb p = test::PixelAt(rgba, width, x, y);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
        }
      cells.push_back({sum.r / n, sum.g / n, sum.b / n});
    }
  return cells;
}

TEST(DemoRecording, WritesShotsAndAVideoOfTheRunIntoItsFolder) {
  test::OffscreenRuntime offscreen(kWidth, kHeight);
  ASSERT_TRUE(offscreen.ok()) << offscreen.error;
  Runtime& runtime = *offscreen.runtime;
  SceneManager& scenes = runtime.world().sceneManager();
  scenes.SetBuildList({"RenderDemo"});
  ASSERT_TRUE(scenes.LoadSceneNow("RenderDemo"));

  test::ScratchDir dir("demo_recording");
  const fs::path folder = dir.path() / "run";
  fs::create_directories(folder);
  std::ostringstream out;
  std::vector<uint8_t> last;
  {
    DemoRunner demo(runtime, out);
    std::string error;
    ASSERT_TRUE(demo.Record(*offscreen.window, folder, error)) << error;
    std::istringstream script("{\"cmd\":\"step\",\"frames\":" + std::to_string(kFrames) +
                              ",\"say\":\"rendered\",\"shot\":\"a.png\"}\n"
                              "{\"say\":\"the end\",\"shot\":\"../outside.png\"}\n");
    ASSERT_TRUE(demo.Play(script));
    int w = 0, h = 0;
    ASSERT_TRUE(offscreen.window->ReadPixels(last, w, h));
    EXPECT_TRUE(demo.Finish());
    EXPECT_EQ(demo.shots(), 2);
  }
  EXPECT_EQ(out.str().rfind("rendered\nthe end\nWhat it saw: 2 screenshots", 0), 0u) << out.str();
  EXPECT_NE(out.str().find(folder.string()), std::string::npos) << "the last line names the folder";
  EXPECT_TRUE(fs::file_size(folder / "a.png") > 0);
  EXPECT_TRUE(fs::exists(folder / "outside.png")) << "a shot stays inside the folder";
  EXPECT_FALSE(fs::exists(dir.path() / "outside.png"));

  // The hook is the runtime's own again: more frames add nothing.
  runtime.Frame(Runtime::kHeadlessFrame);

  VideoPlayer video;
  std::string error;
  ASSERT_TRUE(video.Open(folder / DemoRunner::kVideoName, error)) << error;
  EXPECT_EQ(video.width(), kWidth);
  EXPECT_EQ(video.height(), kHeight);
  VideoFrame frame, final;
  int count = 0;
  for (; video.NextFrame(frame); ++count) final = frame;
  EXPECT_EQ(count, kFrames / DemoRunner::kFrameStride);

  // The last picture is the window's last frame but one: the same, cell for
  // cell, give or take compression and a frame of motion, and not upside down.
  const std::vector<test::Rgb> shown = Cells(last, kWidth, kHeight);
  const std::vector<test::Rgb> recorded = Cells(final.rgba, final.width, final.height);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NEAR(recorded[i].r, shown[i].r, 16) << "cell " << i;
    EXPECT_NEAR(recorded[i].g, shown[i].g, 16) << "cell " << i;
    EXPECT_NEAR(recorded[i].b, shown[i].b, 16) << "cell " << i;
  }
  EXPECT_GT(std::abs(shown.front().sum() - shown.back().sum()), 60) << "a picture that reads the same upside down";
}

}  // namespace
}  // namespace kage

// The splash video drawn by the renderer: over the scene and its UI, aspect
// kept with black bars, gone once it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/scene_manager.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/video_playback.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "offscreen_runtime.h"

namespace kage {
namespace {

// A 4:3 surface for a 16:9 video: bars above and below.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

TEST(RenderVideo, SplashIsDrawnLetterboxedOverTheScene) {
  test::OffscreenRuntime offscreen(kWidth, kHeight);
  ASSERT_TRUE(offscreen.ok()) << offscreen.error;
  Window* window = offscreen.window.get();
  Runtime* runtime = offscreen.runtime.get();
  std::string error;
  ASSERT_NE(RenderSystem::Current(), nullptr);
  SceneManager& scenes = runtime->world().sceneManager();
  scenes.SetBuildList({"RenderDemo"});
  ASSERT_TRUE(scenes.LoadSceneNow("RenderDemo"));

  bool finished = false;
  ASSERT_TRUE(VideoPlayback::PlayFullScreen("video/Brume.mp4", [&] { finished = true; }));
  // Into the title card, past the fade-in.
  for (int i = 0; i < 90; ++i) runtime->Frame(Runtime::kHeadlessFrame);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(window->ReadPixels(px, w, h));
  if (const char* dir = std::getenv("KAGE_RENDER_SHOTS")) Screenshot::WritePng(std::string(dir) + "/video.png", px, w, h, error);
  auto luma = [&](int x, int y) { return test::PixelAt(px, w, x, y).sum() / 3; };
  // 640x360 picture centred: 60-pixel bars at top and bottom.
  for (int x : {5, kWidth / 2, kWidth - 5}) {
    EXPECT_LT(luma(x, 10), 8) << "top bar at x " << x;
    EXPECT_LT(luma(x, kHeight - 10), 8) << "bottom bar at x " << x;
  }
  // The paper of the title card is light where the scene's sky would be blue.
  EXPECT_GT(luma(20, 100), 150);
  EXPECT_FALSE(finished);

  for (int i = 0; i < 400 && !finished; ++i) runtime->Frame(Runtime::kHeadlessFrame);
  EXPECT_TRUE(finished);
  runtime->Frame(Runtime::kHeadlessFrame);
  ASSERT_TRUE(window->ReadPixels(px, w, h));
  // The scene is back: the sky shows through at the top.
  EXPECT_GT(luma(kWidth / 2, 10), 60);
}

}  // namespace
}  // namespace kage

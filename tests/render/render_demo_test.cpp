// The demo scene rendered offscreen: not blank, the sky where the sky is,
// the lit greybox, shadows, effects and the UI where they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/test_world.h"
#include "offscreen_runtime.h"

namespace kage {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using test::Rgb;

class RenderDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreen_ = std::make_unique<test::OffscreenRuntime>(kWidth, kHeight);
    ASSERT_TRUE(offscreen_->ok()) << offscreen_->error;
    window_ = offscreen_->window.get();
    runtime_ = offscreen_->runtime.get();
    ASSERT_NE(RenderSystem::Current(), nullptr);
    SceneManager& scenes = runtime_->world().sceneManager();
    scenes.SetBuildList({"RenderDemo"});
    ASSERT_TRUE(scenes.LoadSceneNow("RenderDemo"));
  }

  void TearDown() override { offscreen_.reset(); }

  void Render(int frames) {
    for (int k = 0; k < frames; ++k) runtime_->Frame(Runtime::kHeadlessFrame);
    int w = 0, h = 0;
    ASSERT_TRUE(window_->ReadPixels(pixels_, w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // KAGE_RENDER_SHOTS=dir keeps the pictures for a look.
    if (const char* dir = std::getenv("KAGE_RENDER_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string error;
      Screenshot::WritePng((std::filesystem::path(dir) / (std::string(info->name()) + ".png")).string(), pixels_,
                           kWidth, kHeight, error);
    }
  }

  kage::Scene& Scene() { return *runtime_->world().sceneManager().activeScene(); }

  Rgb At(int x, int y) const { return test::PixelAt(pixels_, kWidth, x, y); }

  std::unique_ptr<test::OffscreenRuntime> offscreen_;
  Window* window_ = nullptr;
  Runtime* runtime_ = nullptr;
  std::vector<uint8_t> pixels_;
};

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Rgb ToRgb(const Color& c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

TEST_F(RenderDemo, DrawsTheSceneUnderTheSky) {
  Render(10);
  ASSERT_TRUE(RenderSystem::Current()->ok()) << RenderSystem::Current()->error();

  // Not blank: the picture varies.
  double sum = 0, sumSq = 0;
  for (size_t k = 0; k < pixels_.size(); k += 4) {
    const double l = 0.3 * pixels_[k] + 0.59 * pixels_[k + 1] + 0.11 * pixels_[k + 2];
    sum += l;
    sumSq += l * l;
  }
  const double n = static_cast<double>(pixels_.size() / 4);
  const double variance = sumSq / n - (sum / n) * (sum / n);
  EXPECT_GT(variance, 200.0);

  // The top row is sky.
  const Rgb sky = ToRgb(RenderSettings::Current().skyColor);
  for (int x : {5, 640, 1275}) {
    const Rgb p = At(x, 2);
    EXPECT_TRUE(Near(p, sky, 3)) << "x " << x << ": " << p.r << " " << p.g << " " << p.b;
  }
  const SceneStats& stats = RenderSystem::Current()->sceneStats();
  EXPECT_GT(stats.drawn, 100);
  EXPECT_LT(stats.drawn, stats.renderers);  // the town behind the camera is culled
  EXPECT_GT(stats.shadowCasters, 0);
  EXPECT_GT(RenderSystem::Current()->particlesDrawn(), 0);
}

// Known UI elements show their colours inside their laid-out rects, over the 3D scene.
TEST_F(RenderDemo, DrawsTheHudWhereItIsLaidOut) {
  Render(3);
  struct Probe {
    const char* path;
    Vec2 at;  // where in the rect, 0..1 from its top-left
  };
  const Probe probes[] = {
      {"/HUD/Panel/PlayButton", {0.12f, 0.5f}},     // left of the label
      {"/HUD/Panel/OptionsButton", {0.88f, 0.5f}},  // right of the label
      {"/HUD/Panel/Volume/Fill", {0.5f, 0.5f}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.path);
    GameObject* go = Scene().FindByPath(p.path);
    ASSERT_NE(go, nullptr);
    const auto* rect = go->GetComponent<RectTransform>();
    const auto* image = go->GetComponent<Image>();
    ASSERT_TRUE(rect && image);
    const Vec2 min = rect->screenMin(), max = rect->screenMax();
    ASSERT_GT(max.x - min.x, 10);
    const Vec2 at = min + (max - min) * p.at;
    EXPECT_TRUE(Near(At(static_cast<int>(at.x), static_cast<int>(at.y)), ToRgb(image->color), 12))
        << "at " << at.x << "," << at.y;
  }
  // The panel sits in the top-left corner, the sky stays clear of it on the right.
  const auto* panel = Scene().FindByPath("/HUD/Panel")->GetComponent<RectTransform>();
  EXPECT_NEAR(panel->screenMin().x, 20, 1);
  EXPECT_NEAR(panel->screenMin().y, 20, 1);
  EXPECT_TRUE(Near(At(1200, 10), ToRgb(RenderSettings::Current().skyColor), 3));
}

// F3 shows the frame-time overlay over everything in the top-left corner.
TEST_F(RenderDemo, FrameTimeOverlayToggles) {
  Render(2);
  const Rgb before = At(12, 12);
  RenderSystem::Current()->SetOverlayVisible(true);
  Render(2);
  const Rgb after = At(12, 12);
  EXPECT_FALSE(Near(before, after, 8));  // the overlay's dark backing darkens the corner
  EXPECT_LT(after.r + after.g + after.b, before.r + before.g + before.b);
}

}  // namespace
}  // namespace kage

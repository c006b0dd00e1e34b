// Level 0 rendered offscreen once play has started: the hero stands in front
// of the camera against the gate, not the sky, and the controls are drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "fixtures/story_skips.h"
#include "game/session/game_constants.h"
#include "game/session/hud.h"
#include "offscreen_runtime.h"

namespace kage {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using test::Rgb;

bool NearSky(Rgb p) {
  const Color& sky = RenderSettings::Current().skyColor;
  return std::abs(p.r - static_cast<int>(sky.r * 255)) < 12 && std::abs(p.g - static_cast<int>(sky.g * 255)) < 12 &&
         std::abs(p.b - static_cast<int>(sky.b * 255)) < 12;
}

class GameplayScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLevel_ = GameConstants::currentLevel;
    GameConstants::currentLevel = 0;
    offscreen_ = std::make_unique<test::OffscreenRuntime>(kWidth, kHeight);
    ASSERT_TRUE(offscreen_->ok()) << offscreen_->error;
    runtime_ = offscreen_->runtime.get();
    SceneManager& scenes = runtime_->world().sceneManager();
    scenes.SetBuildList({"GamePlay"});
    ASSERT_TRUE(scenes.LoadSceneNow("GamePlay"));
  }
  void TearDown() override {
    offscreen_.reset();
    GameConstants::currentLevel = savedLevel_;
  }

  void Frames(int n) {
    for (int k = 0; k < n; ++k) runtime_->Frame(Runtime::kHeadlessFrame);
  }
  GameObject* Find(const std::string& path) {
    return runtime_->world().sceneManager().activeScene()->FindByPath(path);
  }
  Rgb At(int x, int y) const { return test::PixelAt(pixels_, kWidth, x, y); }

  int savedLevel_ = 0;
  std::unique_ptr<test::OffscreenRuntime> offscreen_;
  Runtime* runtime_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(GameplayScreenshot, HeroInFrontOfTheGateWithTheControlsDrawn) {
  // The objective follows the skipped cutscene; dismissing it starts play,
  // and the story camera is skipped too.
  const auto frame = [this] { Frames(1); };
  ASSERT_TRUE(test::ToTheObjective(*runtime_->world().sceneManager().activeScene(), frame));
  GameObject* hudObject = Find("/HUD");
  ASSERT_NE(hudObject, nullptr);
  hudObject->GetComponent<HUD>()->HideLevelObjective();
  test::SkipStoryCamera(frame);
  Frames(20);

  int w = 0, h = 0;
  ASSERT_TRUE(offscreen_->window->ReadPixels(pixels_, w, h));
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  ASSERT_TRUE(RenderSystem::Current()->ok()) << RenderSystem::Current()->error();
  const std::string file = (std::filesystem::current_path() / "gameplay_level0.png").string();
  std::string error;
  EXPECT_TRUE(Screenshot::WritePng(file, pixels_, kWidth, kHeight, error)) << error;

  // The hero's chest lies on screen, in front of the camera, and is not sky.
  GameObject* hero = Find("/Ninja");
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(Camera::main(), nullptr);
  const Vec3 chest = Camera::main()->WorldToScreenPoint(hero->transform()->position() + Vec3(0, 1.2f, 0));
  ASSERT_GT(chest.z, 1.0f);
  ASSERT_TRUE(chest.x > 0 && chest.x < kWidth && chest.y > 0 && chest.y < kHeight) << chest.x << "," << chest.y;
  const Rgb body = At(static_cast<int>(chest.x), static_cast<int>(chest.y));
  EXPECT_FALSE(NearSky(body)) << body.r << " " << body.g << " " << body.b;
  // The sky shows above the walls, so the level is lit and not a wall of fog.
  EXPECT_TRUE(NearSky(At(400, 4)) || NearSky(At(640, 4)) || NearSky(At(900, 4))) << "no sky at the top";

  // The stick and the punch button are drawn where they are laid out: their
  // light rings stand out from the scene behind them.
  for (const char* path : {"/HUD/Controls/LeftStick/Knob", "/HUD/Controls/PunchButton"}) {
    SCOPED_TRACE(path);
    GameObject* go = Find(path);
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy());
    const auto* rect = go->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    const Vec2 min = rect->screenMin(), max = rect->screenMax();
    int bright = 0;
    for (float y = min.y; y < max.y; y += 2)
      for (float x = min.x; x < max.x; x += 2)
        if (At(static_cast<int>(x), static_cast<int>(y)).sum() > 3 * 215) ++bright;
    EXPECT_GT(bright, 20);
  }
}

}  // namespace
}  // namespace kage

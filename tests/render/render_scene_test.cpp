// Small scenes made in code and rendered offscreen: what each piece of the
// renderer does to the picture (shadows, fog, enable, field of view, see-through).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "fixtures/test_world.h"
#include "offscreen_runtime.h"

namespace kage {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

using test::Rgb;

// A camera 10 m above the origin looking straight down (+Z is up on screen),
// a grey floor, a sun and no fog unless a test sets one.
class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreen_ = std::make_unique<test::OffscreenRuntime>(kWidth, kHeight);
    ASSERT_TRUE(offscreen_->ok()) << offscreen_->error;
    window_ = offscreen_->window.get();
    runtime_ = offscreen_->runtime.get();
    SceneManager& scenes = runtime_->world().sceneManager();
    scenes.RegisterScene("Empty", [](const std::string& name, int index, std::string&) {
      return std::make_unique<kage::Scene>(name, index);
    });
    ASSERT_TRUE(scenes.LoadSceneNow("Empty"));

    GameObject* look = Create("Look");
    settings = look->AddComponent<RenderSettings>();
    settings->fog = false;
    GameObject* camObj = Create("Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->SetPosition({0, 10, 0});
    camObj->transform()->SetRotation(math::Euler(90, 0, 0));
    camera = camObj->AddComponent<Camera>();
    GameObject* sunObj = Create("Sun");
    sunObj->transform()->SetRotation(math::Euler(45, 0, 0));  // shines down and along +Z
    sun = sunObj->AddComponent<Light>();
    sun->shadowStrength = 1.0f;
    floor = Add("Floor", Primitive::Plane, {40, 0, 40}, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1});
  }

  void TearDown() override { offscreen_.reset(); }

  GameObject* Create(const std::string& name) {
    return runtime_->world().sceneManager().activeScene()->CreateObject(name, nullptr);
  }

  MeshRenderer* Add(const std::string& name, Primitive p, Vec3 size, Vec3 position, Color color) {
    GameObject* go = Create(name);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->primitive = p;
    r->size = size;
    r->color = color;
    return r;
  }

  void Frame() { runtime_->Frame(Runtime::kHeadlessFrame); }
  void ClearTarget() { window_->Clear({0, 0, 0, 1}); }
  // Shadows come from the frame before, so render a few.
  void Render(int frames = 3) {
    for (int k = 0; k < frames; ++k) Frame();
    int w = 0, h = 0;
    ASSERT_TRUE(window_->ReadPixels(pixels_, w, h));
  }

  // The pixel where a world point lands.
  Rgb AtWorld(Vec3 p) const {
    const Vec3 s = camera->WorldToScreenPoint(p);
    return At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  Rgb At(int x, int y) const { return test::PixelAt(pixels_, kWidth, x, y); }
  // Width in pixels of the non-floor run through the middle row.
  int WidthOfCentreObject() const {
    const Rgb floorColor = At(2, kHeight / 2);
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
      if (std::abs(At(x, kHeight / 2).sum() - floorColor.sum()) > 30) ++n;
    return n;
  }

  RenderSettings* settings = nullptr;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  MeshRenderer* floor = nullptr;

 private:
  std::unique_ptr<test::OffscreenRuntime> offscreen_;
  Window* window_ = nullptr;
  Runtime* runtime_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(RenderScene, ShadowFallsAwayFromTheSun) {
  Add("Block", Primitive::Box, {1, 2, 1}, {0, 1, 0}, {0.9f, 0.2f, 0.2f, 1});
  Render();
  const Rgb shaded = AtWorld({0, 0, 1.5f});  // behind the block along the light
  const Rgb lit = AtWorld({0, 0, -1.5f});    // in front of it
  EXPECT_LT(shaded.sum() + 60, lit.sum()) << shaded.sum() << " vs " << lit.sum();
  EXPECT_GT(shaded.sum(), 0);  // ambient light remains

  sun->shadows = false;
  Render();
  EXPECT_NEAR(AtWorld({0, 0, 1.5f}).sum(), AtWorld({0, 0, -1.5f}).sum(), 6);
}

// The shadow map is redrawn only when what it shows moved, at most every
// other frame (every fourth with the scene drawn smaller), except right after
// a camera cut; a moved shadow still lands, at either scale.
TEST_F(RenderScene, TheShadowMapIsRedrawnOnlyWhenItsContentMoves) {
  MeshRenderer* block = Add("Block", Primitive::Box, {1, 2, 1}, {0, 1, 0}, {0.9f, 0.2f, 0.2f, 1});
  auto drawn = [] { return RenderSystem::Current()->sceneStats().shadowDrawn; };
  Transform* cam = camera->transform();
  struct Step {
    const char* what;
    std::function<void(int frame)> change;
    std::vector<bool> expected;
  };
  const std::vector<Step> steps = {
      {"first frames of a still scene", [](int) {}, {true, false, false, false}},
      {"a caster moving every frame",
       [&](int f) {
         block->transform()->SetPosition({0.1f * (f + 1), 1, 0});
       },
       {true, false, true, false}},
      {"still again", [](int) {}, {true, false, false}},
      {"a caster moving every frame with the scene at half size (the map shrinks at once)",
       [&](int f) {
         if (f == 0) RenderSystem::Current()->SetRenderScale({false, 0.5f});
         block->transform()->SetPosition({0.1f * (f + 1), 1, 0});
       },
       {true, false, false, false, true, false}},
      {"a camera cut every frame",
       [&](int f) {
         cam->SetPosition({30.0f * (f + 1), 10, 0});
       },
       {true, true, true}},
  };
  for (const Step& step : steps) {
    std::vector<bool> got;
    for (int f = 0; f < static_cast<int>(step.expected.size()); ++f) {
      step.change(f);
      Frame();
      got.push_back(drawn());
    }
    EXPECT_EQ(got, step.expected) << step.what;
  }

  cam->SetPosition({0, 10, 0});
  for (const float scale : {0.5f, 1.0f}) {
    SCOPED_TRACE(scale);
    RenderSystem::Current()->SetRenderScale({false, scale});
    const float x = scale < 1.0f ? -3.0f : 3.0f;
    block->transform()->SetPosition({x, 1, 0});
    Render();
    const Rgb shaded = AtWorld({x, 0, 1.5f});
    const Rgb lit = AtWorld({x, 0, -1.5f});
    EXPECT_LT(shaded.sum() + 60, lit.sum()) << shaded.sum() << " vs " << lit.sum();
    // No shadow left at the old place.
    EXPECT_NEAR(AtWorld({-x, 0, 1.5f}).sum(), AtWorld({-x, 0, -1.5f}).sum(), 6);
  }
}

// A smaller render scale draws the same picture with fewer pixels, stretched
// over the whole target: objects keep their place and size on screen.
TEST_F(RenderScene, ARenderScaleKeepsThePictureInPlace) {
  Add("Block", Primitive::Box, {3, 1, 2}, {0, 0.5f, 0}, {0.9f, 0.2f, 0.2f, 1});
  // A blue marker in one corner: the stretch must neither mirror the picture nor swap its channels.
  const Vec3 marker{-4.0f, 0.25f, 2.5f};
  Add("Marker", Primitive::Box, {1.5f, 0.5f, 1.5f}, marker, {0.1f, 0.2f, 0.9f, 1});
  Render();
  const int fullWidth = WidthOfCentreObject();
  const Rgb fullFloor = At(4, 4), fullBlock = At(kWidth / 2, kHeight / 2), fullMarker = AtWorld(marker);
  ASSERT_GT(fullMarker.b, fullMarker.r + 60);
  for (const float scale : {0.7f, 0.5f, 0.25f}) {
    SCOPED_TRACE(scale);
    RenderSystem::Current()->SetRenderScale({false, scale});
    Render();
    ClearTarget();  // nothing of an earlier frame may pass for this one
    Render(1);
    EXPECT_FLOAT_EQ(RenderSystem::Current()->renderScale(), scale);
    EXPECT_NEAR(WidthOfCentreObject(), fullWidth, 2.0f / scale);
    for (const auto& [got, want] : {std::pair{At(4, 4), fullFloor}, std::pair{At(kWidth / 2, kHeight / 2), fullBlock},
                                    std::pair{At(kWidth - 4, kHeight - 4), fullFloor}})
      EXPECT_NEAR(got.sum(), want.sum(), 12);
    for (const auto& [got, want] :
         {std::pair{At(kWidth / 2, kHeight / 2), fullBlock}, std::pair{AtWorld(marker), fullMarker}}) {
      EXPECT_NEAR(got.r, want.r, 6);
      EXPECT_NEAR(got.b, want.b, 6);
    }
  }
}

TEST_F(RenderScene, CastShadowsOffCastsNone) {
  MeshRenderer* block = Add("Block", Primitive::Box, {1, 2, 1}, {0, 1, 0}, {0.9f, 0.2f, 0.2f, 1});
  block->castShadows = false;
  Render();
  EXPECT_NEAR(AtWorld({0, 0, 1.5f}).sum(), AtWorld({0, 0, -1.5f}).sum(), 6);
}

TEST_F(RenderScene, FogTurnsDistanceIntoFogColour) {
  floor->SetEnabled(false);
  settings->skyColor = {0, 0, 0, 1};
  settings->fog = true;
  settings->fogColor = {0, 0, 1, 1};
  settings->fogDensity = 0.2f;
  sun->SetEnabled(false);
  settings->ambientColor = {1, 1, 1, 1};
  // Two red slabs seen from above, 3 m and 9 m below the camera.
  Add("Near", Primitive::Box, {1.5f, 0.1f, 1.5f}, {-1.2f, 6.95f, 0}, {1, 0, 0, 1});
  Add("Far", Primitive::Box, {2, 0.1f, 2}, {2, 0.95f, 0}, {1, 0, 0, 1});
  Render();
  // Visibility is exp(-density * depth along the view).
  for (const auto& [top, x] : {std::pair{7.0f, -1.2f}, std::pair{1.0f, 2.0f}}) {
    SCOPED_TRACE(top);
    const float visible = std::exp(-0.2f * (10.0f - top));
    const Rgb p = AtWorld({x, top, 0});
    EXPECT_NEAR(p.r, 255 * visible, 8);
    EXPECT_NEAR(p.b, 255 * (1 - visible), 8);
  }
  EXPECT_EQ(At(2, 2).sum(), 0);  // the sky is not fogged
}

TEST_F(RenderScene, DisabledRenderersAndHiddenObjectsAreNotDrawn) {
  MeshRenderer* block = Add("Block", Primitive::Sphere, {2, 2, 2}, {0, 1, 0}, {0.1f, 0.9f, 0.1f, 1});
  Render();
  EXPECT_GT(AtWorld({0, 2, 0}).g, AtWorld({0, 2, 0}).r + 60);
  block->SetEnabled(false);
  Render();
  const Rgb hidden = AtWorld({0, 2, 0});
  EXPECT_NEAR(hidden.g, hidden.r, 8);  // the grey floor
  block->SetEnabled(true);
  block->gameObject()->SetActive(false);
  Render();
  EXPECT_NEAR(AtWorld({0, 2, 0}).g, AtWorld({0, 2, 0}).r, 8);
}

TEST_F(RenderScene, FieldOfViewScalesWhatTheCameraSees) {
  Add("Block", Primitive::Box, {2, 0.5f, 2}, {0, 0.25f, 0}, {0.1f, 0.1f, 0.9f, 1});
  sun->shadows = false;
  camera->fieldOfView = 80;
  Render(1);
  const int wide = WidthOfCentreObject();
  camera->fieldOfView = 70;
  Render(1);
  const int narrow = WidthOfCentreObject();
  // Width goes as 1 / tan(fov / 2).
  const double expected = wide * std::tan(glm::radians(40.0)) / std::tan(glm::radians(35.0));
  EXPECT_GT(narrow, wide);
  EXPECT_NEAR(narrow, expected, 3.0);
}

// Depth holds at full size (the window's buffer) and drawn smaller (the
// scene's own target): the near block is drawn first, front to back, so
// without depth the far one would paint over it.
TEST_F(RenderScene, NearerSurfacesHideFartherOnesAtEveryScale) {
  sun->SetEnabled(false);
  settings->ambientColor = {1, 1, 1, 1};
  Add("Far", Primitive::Box, {4, 1, 4}, {0, 0.5f, 0}, {0.1f, 0.2f, 0.9f, 1});
  Add("Near", Primitive::Box, {1.5f, 1, 1.5f}, {0, 3, 0}, {0.9f, 0.2f, 0.1f, 1});
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    RenderSystem::Current()->SetRenderScale({false, scale});
    Render(1);
    const Rgb nearTop = AtWorld({0, 3.5f, 0});
    EXPECT_GT(nearTop.r, nearTop.b + 60);
    const Rgb farTop = AtWorld({1.6f, 1, 1.6f});
    EXPECT_GT(farTop.b, farTop.r + 60);
  }
}

TEST_F(RenderScene, SeeThroughColoursBlendOverWhatIsBehind) {
  sun->SetEnabled(false);
  settings->ambientColor = {1, 1, 1, 1};
  floor->color = {0, 0, 1, 1};
  Add("Glass", Primitive::Box, {4, 0.1f, 4}, {0, 2, 0}, {1, 0, 0, 0.5f});
  Render(1);
  const Rgb p = AtWorld({0, 2.05f, 0});
  EXPECT_GT(p.r, 80);
  EXPECT_GT(p.b, 80);
}

}  // namespace
}  // namespace kage

// The training yard's stairs rendered offscreen with the hero standing across
// two treads, seen from the side: each foot on its own tread, the upper leg's
// knee bent, no foot or shin through a step. Leaves training_feet_stairs.png
// in the working folder to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_system.h"
#include "game/camera/hero_camera.h"
#include "offscreen_runtime.h"

namespace kage {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The feet station's stairs: treads 0.3 m apart in height, 0.45 m deep, from z = -12.225 north.
constexpr float kRise = 0.3f, kTread = 0.45f, kFirstEdge = -12.225f;
// On the edge between the second and third treads, facing east: the left foot goes up, the right one down.
const Vec3 kOnStairs{-11.0f, 0.9f, -11.325f};

float TreadTop(float z) {
  const int step = static_cast<int>((z - kFirstEdge) / kTread);
  return kRise * static_cast<float>(step + 1);
}

float KneeBend(const Animator& a, HumanBodyBones upper, HumanBodyBones lower, HumanBodyBones foot) {
  const Vec3 hip = a.GetBoneTransform(upper)->position(), knee = a.GetBoneTransform(lower)->position();
  return math::Angle(knee - hip, a.GetBoneTransform(foot)->position() - knee);
}

TEST(HeroFeetScreenshot, OnTheStairsEachFootStandsOnItsTreadAndTheUpperKneeBends) {
  test::OffscreenRuntime offscreen(kWidth, kHeight);
  ASSERT_TRUE(offscreen.ok()) << offscreen.error;
  Runtime& runtime = *offscreen.runtime;
  SceneManager& scenes = runtime.world().sceneManager();
  scenes.SetBuildList({"Training"});
  ASSERT_TRUE(scenes.LoadSceneNow("Training"));
  auto frames = [&](int n) {
    for (int k = 0; k < n; ++k) runtime.Frame(Runtime::kHeadlessFrame);
  };
  frames(10);
  Scene& scene = *scenes.activeScene();
  GameObject* ninja = scene.FindByPath("/Ninja");
  GameObject* rig = scene.FindByPath("/CameraRig");
  ASSERT_TRUE(ninja && rig);
  auto* body = ninja->GetComponent<Rigidbody>();
  auto* anim = ninja->GetComponent<Animator>();
  ASSERT_TRUE(body && anim);
  // Held on the tread's edge, where a dynamic capsule would roll off; the camera stands aside.
  body->SetKinematic(true);
  body->SetPosition(kOnStairs);
  body->SetRotation(math::Euler(0.0f, 90.0f, 0.0f));
  if (auto* follow = ninja->GetComponent<HeroCamera>()) follow->SetEnabled(false);
  rig->transform()->SetPosition({-8.5f, 1.5f, -15.2f});
  rig->transform()->SetRotation(math::Euler(8.0f, -33.0f, 0.0f));
  frames(30);

  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(offscreen.window->ReadPixels(pixels, w, h));
  ASSERT_TRUE(RenderSystem::Current()->ok()) << RenderSystem::Current()->error();
  std::string error;
  const std::string file = (std::filesystem::current_path() / "training_feet_stairs.png").string();
  EXPECT_TRUE(Screenshot::WritePng(file, pixels, w, h, error)) << error;

  struct Leg {
    const char* name;
    HumanBodyBones upper, lower, foot;
    float tread;
  } const legs[] = {
      {"left, upper tread", HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot,
       0.9f},
      {"right, lower tread", HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot,
       0.6f},
  };
  for (const Leg& l : legs) {
    SCOPED_TRACE(l.name);
    const Vec3 foot = anim->GetBoneTransform(l.foot)->position();
    const Vec3 knee = anim->GetBoneTransform(l.lower)->position();
    EXPECT_FLOAT_EQ(TreadTop(foot.z), l.tread);
    EXPECT_NEAR(foot.y, l.tread + 0.09f, 0.02f);  // the ankle over the tread
    EXPECT_GT(knee.y, TreadTop(knee.z) + 0.2f);   // the shin clear of the step under the knee
  }
  // The body came down the height between the treads, so the upper leg folds.
  EXPECT_NEAR(anim->GetBoneTransform(HumanBodyBones::Hips)->position().y, kOnStairs.y + 0.98f - kRise, 0.05f);
  EXPECT_GT(KneeBend(*anim, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot),
            25.0f);
}

}  // namespace
}  // namespace kage

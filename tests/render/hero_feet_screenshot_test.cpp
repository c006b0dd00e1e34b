// The training yard's feet station rendered offscreen with the hero standing
// across two treads of the stairs and across the slope: each foot on its own
// ground, the upper leg's knee bent, no foot or shin through the ground.
// Leaves training_feet_stairs.png and training_feet_slope.png in the working
// folder to look at.
#include <gtest/gtest.h>

#include <cmath>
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
// The feet station's stairs: treads 0.3 m apart in height, 0.45 m deep, from z = -21.225 north.
constexpr float kRise = 0.3f, kTread = 0.45f, kFirstEdge = -21.225f;
// Its slope: 35 degrees, falling west, the top face 0.9 m up over x = 6;
// feet a hip's width apart across it stand 0.311 m apart in height.
constexpr float kSlopeDeg = 35.0f, kSlopeMidX = 6.0f, kSlopeMidY = 0.9f, kSlopeDrop = 0.311f;

float StairsGround(const Vec3& p) {
  const int step = static_cast<int>((p.z - kFirstEdge) / kTread);
  return kRise * static_cast<float>(step + 1);
}

float SlopeGround(const Vec3& p) { return kSlopeMidY + std::tan(kSlopeDeg * math::kDeg2Rad) * (p.x - kSlopeMidX); }

float KneeBend(const Animator& a, HumanBodyBones upper, HumanBodyBones lower, HumanBodyBones foot) {
  const Vec3 hip = a.GetBoneTransform(upper)->position(), knee = a.GetBoneTransform(lower)->position();
  return math::Angle(knee - hip, a.GetBoneTransform(foot)->position() - knee);
}

struct Stance {
  const char* name;
  const char* picture;
  Vec3 at;
  float yaw;
  Vec3 camera, cameraEuler;
  float (*ground)(const Vec3&);
  float drop;       // the height between the feet's grounds
  bool leftHigher;  // which knee folds
};

// On the stairs: on the edge between the second and third treads, facing
// east, the left foot goes up and the right one down. On the slope: facing
// north across it, the right foot uphill.
const Stance kStances[] = {
    {"stairs", "training_feet_stairs.png", {6.0f, 0.9f, -20.325f}, 90.0f, {8.5f, 1.5f, -24.2f}, {8, -33, 0},
     StairsGround, kRise, true},
    {"slope", "training_feet_slope.png", {6.0f, kSlopeMidY, -14.0f}, 0.0f, {5.4f, 1.6f, -17.6f}, {10, 10, 0},
     SlopeGround, kSlopeDrop, false},
};

TEST(HeroFeetScreenshot, OnStairsAndSlopeEachFootStandsOnItsGroundAndTheUpperKneeBends) {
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
  // Held where he is put: a dynamic capsule rolls off a tread's edge and creeps down the slope.
  body->SetKinematic(true);
  if (auto* follow = ninja->GetComponent<HeroCamera>()) follow->SetEnabled(false);

  for (const Stance& s : kStances) {
    SCOPED_TRACE(s.name);
    body->SetPosition(s.at);
    body->SetRotation(math::Euler(0.0f, s.yaw, 0.0f));
    rig->transform()->SetPosition(s.camera);
    rig->transform()->SetRotation(math::Euler(s.cameraEuler));
    frames(30);

    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(offscreen.window->ReadPixels(pixels, w, h));
    ASSERT_TRUE(RenderSystem::Current()->ok()) << RenderSystem::Current()->error();
    std::string error;
    const std::string file = (std::filesystem::current_path() / s.picture).string();
    EXPECT_TRUE(Screenshot::WritePng(file, pixels, w, h, error)) << error;

    for (const bool left : {true, false}) {
      SCOPED_TRACE(left ? "left leg" : "right leg");
      const Vec3 foot =
          anim->GetBoneTransform(left ? HumanBodyBones::LeftFoot : HumanBodyBones::RightFoot)->position();
      const Vec3 knee =
          anim->GetBoneTransform(left ? HumanBodyBones::LeftLowerLeg : HumanBodyBones::RightLowerLeg)->position();
      EXPECT_NEAR(foot.y, s.ground(foot) + 0.09f, 0.02f);  // the ankle over its ground
      EXPECT_GT(knee.y, s.ground(knee) + 0.2f);            // the shin clear of what lies under the knee
    }
    // The body came down the height between the feet, so the upper leg folds.
    EXPECT_NEAR(anim->GetBoneTransform(HumanBodyBones::Hips)->position().y, s.at.y + 0.98f - s.drop, 0.05f);
    const float bend = s.leftHigher ? KneeBend(*anim, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg,
                                               HumanBodyBones::LeftFoot)
                                    : KneeBend(*anim, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg,
                                               HumanBodyBones::RightFoot);
    EXPECT_GT(bend, 25.0f);
  }
}

}  // namespace
}  // namespace kage

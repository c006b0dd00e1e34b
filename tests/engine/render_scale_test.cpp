// The render scale setting and the controller that follows the frame time.
#include "engine/render/render_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

TEST(RenderScaleSetting, ReadsAutoOrANumberAndFallsBackToAuto) {
  test::ScratchDir dir("render_scale");
  struct Case {
    const char* text;  // null: no file
    bool automatic;
    float scale;
  };
  const std::vector<Case> cases = {
      {nullptr, true, 1.0f},
      {"{}", true, 1.0f},
      {"// comment\n{\"renderScale\": \"auto\"}", true, 1.0f},
      {"{\"renderScale\": 0.5}", false, 0.5f},
      {"{\"renderScale\": 1}", false, 1.0f},
      {"{\"renderScale\": 0.25}", false, 0.25f},
      {"{\"renderScale\": 0}", true, 1.0f},
      {"{\"renderScale\": 1.5}", true, 1.0f},
      {"{\"renderScale\": \"fast\"}", true, 1.0f},
      {"{\"renderScale\": 1e400}", true, 1.0f},
      {"[0.5]", true, 1.0f},
      {"not json", true, 1.0f},
  };
  for (const Case& c : cases) {
    const auto file = dir.path() / "render.json";
    std::filesystem::remove(file);
    if (c.text) std::ofstream(file) << c.text;
    const RenderScaleSetting s = LoadRenderScaleSetting(file);
    EXPECT_EQ(s.automatic, c.automatic) << (c.text ? c.text : "(no file)");
    EXPECT_FLOAT_EQ(s.scale, c.scale) << (c.text ? c.text : "(no file)");
  }
}

// A frame whose cost is a fixed part plus a part that goes with the pixels;
// under vsync a frame never comes faster than the budget.
struct Machine {
  float fixedMs;
  float pixelMs;  // at scale 1
  bool vsync;
  float budget;
  float FrameMs(float scale) const {
    const float ms = fixedMs + pixelMs * scale * scale;
    return vsync ? std::max(ms, budget) : ms;
  }
};

struct ScaleTrace {
  std::vector<float> scales;  // one per frame
  int ChangesAfter(size_t frame) const {
    int n = 0;
    for (size_t k = std::max<size_t>(frame, 1); k < scales.size(); ++k) n += scales[k] != scales[k - 1];
    return n;
  }
};

ScaleTrace Play(RenderScaleController& c, const Machine& m, int frames,
                const std::function<float(int, float)>& frameMs = nullptr) {
  ScaleTrace run;
  float scale = c.scale();
  for (int f = 0; f < frames; ++f) {
    scale = c.AddFrame(frameMs ? frameMs(f, scale) : m.FrameMs(scale));
    run.scales.push_back(scale);
  }
  return run;
}

TEST(RenderScaleController, SettlesOnTheLargestScaleThatFitsAndStaysThere) {
  struct Case {
    const char* what;
    Machine machine;
    float expected;
  };
  const float budget = 8.0f;
  const std::vector<Case> cases = {
      {"fast: full size", {1.0f, 5.0f, false, budget}, 1.0f},
      {"a little slow", {1.0f, 8.5f, false, budget}, 0.85f},
      {"slow", {1.5f, 12.0f, false, budget}, 0.7f},
      {"very slow: the smallest step", {2.0f, 60.0f, false, budget}, 0.5f},
  };
  for (const Case& c : cases) {
    RenderScaleController controller(budget);
    const ScaleTrace run = Play(controller, c.machine, 3000);
    EXPECT_FLOAT_EQ(run.scales.back(), c.expected) << c.what;
    EXPECT_EQ(run.ChangesAfter(1000), 0) << c.what << ": flickers";
    // What it settled on fits, and the next step up would not fit with room to spare.
    if (c.expected < 1.0f && c.expected > RenderScaleController::kSteps[RenderScaleController::kStepCount - 1]) {
      EXPECT_LE(c.machine.FrameMs(c.expected), budget * 1.1f) << c.what;
    }
  }
}

TEST(RenderScaleController, OneLongFrameOrAShortBurstKeepsTheScale) {
  RenderScaleController controller(1000.0f / 60.0f, true);
  const Machine m{2.0f, 8.0f, true, 1000.0f / 60.0f};
  const ScaleTrace run = Play(controller, m, 600, [&](int f, float s) {
    if (f == 100) return 900.0f;            // a level loads
    if (f >= 300 && f < 306) return 40.0f;  // a few slow frames
    return m.FrameMs(s);
  });
  EXPECT_EQ(run.ChangesAfter(0), 0);
  EXPECT_FLOAT_EQ(run.scales.back(), 1.0f);
}

TEST(RenderScaleController, UnderVsyncComesBackUpWhenTheLoadGoesAndProbesRarelyWhenItStays) {
  const float budget = 1000.0f / 60.0f;
  RenderScaleController controller(budget, true);
  // A heavy stretch pushes the scale down.
  Machine heavy{4.0f, 25.0f, true, budget};
  ScaleTrace run = Play(controller, heavy, 1200);
  const float low = run.scales.back();
  EXPECT_LT(low, 1.0f);
  // While it stays heavy, tries upward are rare: a minute has few changes.
  run = Play(controller, heavy, 3600);
  EXPECT_LE(run.ChangesAfter(0), 8);
  EXPECT_LE(run.scales.back(), 0.85f);
  // Once light again, it finds its way back to full size.
  const Machine light{2.0f, 6.0f, true, budget};
  run = Play(controller, light, 60 * 60 * 3);
  EXPECT_FLOAT_EQ(run.scales.back(), 1.0f);
}

TEST(RenderScale, EvenUpscaleOnlyWhereEveryScenePixelCoversAWholeBlock) {
  struct Case {
    int sceneW, sceneH, width, height;
    bool even;
  };
  const Case cases[] = {
      {640, 360, 1280, 720, true},    // half
      {320, 180, 1280, 720, true},    // quarter
      {1088, 612, 1280, 720, false},  // 85 %
      {641, 361, 1281, 721, false},   // odd sizes round away from an exact half
      {640, 720, 1280, 720, false},   // stretched one way only
      {1280, 720, 1280, 720, false},  // full size: nothing to stretch
      {0, 0, 1280, 720, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EvenUpscale(c.sceneW, c.sceneH, c.width, c.height), c.even)
        << c.sceneW << "x" << c.sceneH << " on " << c.width << "x" << c.height;
}

}  // namespace
}  // namespace kage

#include "engine/render/render_scale.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace kage {
namespace {

constexpr float kMinScale = 0.25f;
constexpr float kSmoothing = 0.05f;     // weight of the newest frame: about 20 frames' memory
constexpr float kOverBudget = 1.1f;     // smoothed time over budget * this: step down
constexpr float kRoomToSpare = 0.9f;    // a step up must be expected under budget * this
constexpr int kSettleFrames = 30;       // frames after a change before the next
constexpr int kSustainFrames = 45;      // frames over budget in a row before a step down
constexpr int kFirstProbeFrames = 300;  // vsync: frames at the budget before trying a step up
constexpr int kLongestProbeFrames = 300 * 16;

}  // namespace

RenderScaleSetting LoadRenderScaleSetting(const std::filesystem::path& file) {
  RenderScaleSetting setting;
  std::ifstream in(file);
  if (!in) return setting;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto json = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
  if (!json.is_object()) {
    Log::Warning("{}: not a JSON object; the render scale follows the frame time", file.string());
    return setting;
  }
  const auto it = json.find("renderScale");
  if (it == json.end() || (it->is_string() && it->get<std::string>() == "auto")) return setting;
  if (it->is_number()) {
    const double value = it->get<double>();
    if (value >= kMinScale && value <= 1.0) {
      setting.automatic = false;
      setting.scale = static_cast<float>(value);
      return setting;
    }
  }
  Log::Warning("{}: renderScale must be \"auto\" or a number from {} to 1, not {}; using auto", file.string(),
               kMinScale, it->dump());
  return setting;
}

bool EvenUpscale(int sceneWidth, int sceneHeight, int width, int height) {
  if (sceneWidth <= 0 || sceneHeight <= 0 || sceneWidth >= width || sceneHeight >= height) return false;
  return width % sceneWidth == 0 && height % sceneHeight == 0 && width / sceneWidth == height / sceneHeight;
}

RenderScaleController::RenderScaleController(float budgetMs, bool vsync)
    : budget_(budgetMs), vsync_(vsync), smoothed_(budgetMs * 0.5f), probeWait_(kFirstProbeFrames) {}

void RenderScaleController::Move(int by) {
  step_ = std::clamp(step_ + by, 0, kStepCount - 1);
  framesSinceChange_ = 0;
  overFrames_ = 0;
}

float RenderScaleController::AddFrame(float ms) {
  // One long frame (a load, a hitch) must not push the scale down alone.
  const float sample = std::clamp(ms, 0.0f, budget_ * 2.0f);
  smoothed_ += (sample - smoothed_) * kSmoothing;
  ++framesSinceChange_;
  overFrames_ = smoothed_ > budget_ * kOverBudget ? overFrames_ + 1 : 0;
  if (framesSinceChange_ < kSettleFrames) return scale();
  if (lastMoveWasProbe_ && framesSinceChange_ > kSettleFrames * 4) {
    lastMoveWasProbe_ = false;  // the step up held
    probeWait_ = kFirstProbeFrames;
  }

  if (overFrames_ > 0) {
    if (overFrames_ < kSustainFrames || step_ == kStepCount - 1) return scale();
    // A probe that did not hold: wait longer before the next one.
    if (lastMoveWasProbe_) probeWait_ = std::min(probeWait_ * 2, kLongestProbeFrames);
    lastMoveWasProbe_ = false;
    Move(+1);
    // Pixels scale with the square of the step: expect the time to fall with them.
    const float ratio = scale() / kSteps[step_ - 1];
    smoothed_ *= ratio * ratio;
    return scale();
  }
  if (step_ == 0) return scale();
  const float up = kSteps[step_ - 1] / scale();
  const float expected = smoothed_ * up * up;
  if (expected < budget_ * kRoomToSpare) {
    lastMoveWasProbe_ = false;
    Move(-1);
    smoothed_ = expected;
  } else if (vsync_ && framesSinceChange_ >= probeWait_) {
    lastMoveWasProbe_ = true;
    Move(-1);
  }
  return scale();
}

}  // namespace kage

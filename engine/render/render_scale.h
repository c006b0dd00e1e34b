#pragma once
#include <filesystem>
#include <string>

namespace kage {

// How many pixels the 3D scene is drawn with, as a fraction of the target's
// width and height (the UI always takes the whole target).
struct RenderScaleSetting {
  bool automatic = true;  // follow the frame time (live windows only)
  float scale = 1.0f;     // the fixed scale when not automatic
};

// Reads "renderScale" from a settings file: "auto" or a number from 0.25 to 1.
// A missing file or key means auto; a bad value is logged and means auto.
RenderScaleSetting LoadRenderScaleSetting(const std::filesystem::path& file);

// True when each scene pixel covers a whole block of target pixels (the
// scene at exactly a half or a quarter of the target, say): the stretch can
// then take the nearest texel, a sharp block instead of a blur, and on
// llvmpipe it skips filtering a sample for every pixel of the screen.
bool EvenUpscale(int sceneWidth, int sceneHeight, int width, int height);

// Picks the scene's scale frame by frame from the time frames take: steps
// down when the smoothed frame time runs over budget, and up again only when
// the bigger picture is expected to fit with room to spare, so it does not
// flicker between two steps. A frame rate held by vsync shows no room to
// spare: then it tries a step up now and then, waiting twice as long after
// each try that had to be taken back.
class RenderScaleController {
 public:
  static constexpr float kSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
  static constexpr int kStepCount = 5;

  explicit RenderScaleController(float budgetMs, bool vsync = false);

  // One frame's time in milliseconds; returns the scale for the next frame.
  float AddFrame(float ms);
  float scale() const { return kSteps[step_]; }
  float smoothedMs() const { return smoothed_; }

 private:
  void Move(int by);

  float budget_;
  bool vsync_;
  float smoothed_;
  int step_ = 0;
  int framesSinceChange_ = 0;
  int overFrames_ = 0;  // in a row with the smoothed time over budget
  int probeWait_;
  bool lastMoveWasProbe_ = false;
};

}  // namespace kage

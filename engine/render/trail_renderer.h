#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// A ribbon behind a moving object: the positions of the last `time` seconds,
// narrowing from startWidth to endWidth and fading out towards its tail.
// Positions are recorded once per rendered frame, so headless runs only keep
// the settings.
class TrailRenderer : public Behaviour {
 public:
  struct Point {
    Vec3 position{0.0f};
    float time = 0.0f;
  };

  TrailRenderer();
  ~TrailRenderer() override;

  float time = 0.5f;  // length of the trail in seconds
  float startWidth = 0.2f;
  float endWidth = 0.0f;
  Color color{1.0f, 1.0f, 1.0f, 0.8f};
  bool emitting = true;
  float minVertexDistance = 0.05f;  // metres between recorded points

  void Clear() { points_.clear(); }
  // Adds the current position (when emitting and far enough from the last
  // point) and forgets points older than `time`.
  void Record(float now);
  const std::vector<Point>& points() const { return points_; }
  int pointCount() const { return static_cast<int>(points_.size()); }

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<TrailRenderer*>& Live();

 private:
  std::vector<Point> points_;  // oldest first
  int32_t liveIndex_ = -1;
};

}  // namespace kage

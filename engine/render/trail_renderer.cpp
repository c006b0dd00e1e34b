/*
 * Keeps a trail's points up to date: enabling the component puts it on a shared live list, each
 * Record call ages out old points and then moves or adds the head, and disabling empties the
 * trail.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/live_list.h"

namespace kage {
namespace {
constexpr size_t kMaxPoints = 256;
}

TrailRenderer::TrailRenderer() { SetHooks(kHookNone); }
TrailRenderer::~TrailRenderer() { LiveList<TrailRenderer>::Leave(liveIndex_); }

const std::vector<TrailRenderer*>& TrailRenderer::Live() { return LiveList<TrailRenderer>::All(); }

void TrailRenderer::OnEnable() { LiveList<TrailRenderer>::Join(this, liveIndex_); }

void TrailRenderer::OnDisable() {
  LiveList<TrailRenderer>::Leave(liveIndex_);
  // Without this, re-enabling within `time` seconds would join the old points to the new position.
  points_.clear();
}

void TrailRenderer::Record(float now) {
  const float keep = std::max(time, 0.0f);
  // Points are stored oldest first, so the first one young enough ends the stale run.
  auto stale = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time <= keep; });
  points_.erase(points_.begin(), stale);
  if (!emitting) return;
  const Vec3 pos = transform()->position();
  // The head point follows the object until it has moved far enough to leave a new one.
  if (points_.size() >= 2 && glm::distance(points_[points_.size() - 2].position, pos) < minVertexDistance) {
    // With a spacing of 0.05 and the second-newest point at 0, a head at 0.03 slides to 0.04, but
    // reaching 0.06 appends a point.
    points_.back() = {pos, now};
    return;
  }
  if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
  points_.push_back({pos, now});
}

KAGE_REGISTER(TrailRenderer, Behaviour) {
  t.Field("time", &TrailRenderer::time);
  t.Field("startWidth", &TrailRenderer::startWidth);
  t.Field("endWidth", &TrailRenderer::endWidth);
  t.Field("color", &TrailRenderer::color);
  t.Field("emitting", &TrailRenderer::emitting);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Method("Clear", &TrailRenderer::Clear);
}

}  // namespace kage

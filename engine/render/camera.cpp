/*
 * Keeps the enabled cameras in a shared live list, picks the main one from it, and converts
 * between world space, viewport and screen pixels. Projection runs through the view matrix, the
 * projection matrix and then the static screen size, so pixel results hold only while that size is
 * current.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/live_list.h"

namespace kage {

Camera::Camera() { SetHooks(kHookNone); }
Camera::~Camera() { LiveList<Camera>::Leave(liveIndex_); }

const std::vector<Camera*>& Camera::Live() { return LiveList<Camera>::All(); }
void Camera::OnEnable() { LiveList<Camera>::Join(this, liveIndex_); }
void Camera::OnDisable() { LiveList<Camera>::Leave(liveIndex_); }

Camera* Camera::main() {
  Camera* best = nullptr;
  bool bestTagged = false;
  for (Camera* c : Live()) {
    const bool tagged = c->gameObject()->CompareTag("MainCamera");
    // A tagged camera beats an untagged one whatever their depths; depth decides only between
    // equals. The strict comparison keeps the earlier one in the list on a tie.
    if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
      best = c;
      bestTagged = tagged;
    }
  }
  return best;
}

Mat4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  // Rigid inverse: no scale in a view.
  const Mat4 r = glm::mat4_cast(glm::conjugate(t->rotation()));
  // The translation applies first: a point is moved by the negated camera position, then turned by
  // the conjugate, which inverts a unit quaternion.
  return glm::translate(r, -t->position());
}

Mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  const float n = std::max(nearClip, 1e-4f);
  const float f = std::max(farClip, n * 1.001f);
  // +Z forward: a left-handed view space.
  return glm::perspectiveLH_NO(glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f)), aspectRatio, n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec3 view = Vec3(ViewMatrix() * Vec4(world, 1.0f));
  const Vec4 clip = ProjectionMatrix() * Vec4(view, 1.0f);
  // w is the view depth, so the guard covers points in the camera's own plane. Behind the camera w
  // is negative and x and y come out mirrored; check z before using them.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  return {clip.x / w * 0.5f + 0.5f, 0.5f - clip.y / w * 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * screenSize_.x, v.y * screenSize_.y, v.z};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
  const float ndcX = screenSize_.x > 0 ? pixel.x / screenSize_.x * 2.0f - 1.0f : 0.0f;
  const float ndcY = screenSize_.y > 0 ? 1.0f - pixel.y / screenSize_.y * 2.0f : 0.0f;
  const float tanHalf = std::tan(glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
  // The centre pixel (640, 360) of 1280x720 gives (0, 0, 1), straight ahead.
  const Vec3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
  const Transform* t = transform();
  return {t->position(), glm::normalize(t->rotation() * local)};
}

KAGE_REGISTER(Camera, Behaviour) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
  t.Field("depth", &Camera::depth);
}

}  // namespace kage

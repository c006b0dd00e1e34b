#pragma once
#include "engine/math/math.h"

namespace kage {

// What one frame is drawn from: the camera's matrices and the target surface.
struct RenderView {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Mat4 viewProjection{1.0f};
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  float farClip = 500.0f;
  int width = 1280;
  int height = 720;
  unsigned framebuffer = 0;  // the draw framebuffer that was bound when the frame began
  float renderScale = 1.0f;  // the scene's share of the screen; the shadow map's resolution follows it
};

// Six planes (xyz normal pointing inside, w offset) taken from a view-projection matrix.
struct Frustum {
  Vec4 planes[6];
  static Frustum FromMatrix(const Mat4& viewProjection);
  // False only when the box is wholly outside one plane.
  bool Intersects(const Vec3& center, const Vec3& extents) const;
};

}  // namespace kage

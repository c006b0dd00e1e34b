#pragma once
#include <string>

#include "engine/render/gl_program.h"

namespace kage {

// The low-resolution target the scene is drawn into below render scale 1,
// and its stretch over the whole screen. The stretch is one textured
// triangle covering the screen, not glBlitFramebuffer: on llvmpipe a blit
// that scales goes through a generic path that costs about twice as much,
// and the colour is kept in the screen's own byte order so no pixel is
// converted on the way.
class ScaledTarget {
 public:
  ScaledTarget() = default;
  ~ScaledTarget();
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;

  bool Init(std::string& error);
  void Release();
  // Makes the target width x height; false (logged) if it cannot be made.
  bool Ensure(int width, int height);
  unsigned framebuffer() const { return fbo_; }
  // Draws the target over the whole of `framebuffer` (width x height) and
  // leaves that framebuffer bound with its full viewport.
  void Stretch(unsigned framebuffer, int width, int height);

 private:
  void ReleaseTarget();

  GlProgram program_;
  unsigned vao_ = 0;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  int filter_ = 0;  // the colour texture's current filter
};

}  // namespace kage

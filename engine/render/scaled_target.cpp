/*
 * Keeps a colour and depth target at the scene's reduced size and draws it over a whole
 * framebuffer. Init() comes first; then a frame calls Ensure() with the wanted size, draws into
 * framebuffer() and ends with Stretch(). Ensure() may change the framebuffer binding, so callers
 * bind their own afterwards.
 */
#include "engine/render/scaled_target.h"

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/render_scale.h"

namespace kage {

ScaledTarget::~ScaledTarget() { Release(); }

bool ScaledTarget::Init(std::string& error) {
  if (!program_.Load("stretch", error)) return false;
  // The triangle's corners come from gl_VertexID; core GL still wants a vertex array bound.
  glGenVertexArrays(1, &vao_);
  return true;
}

void ScaledTarget::Release() {
  ReleaseTarget();
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = 0;
  program_.Release();
}

void ScaledTarget::ReleaseTarget() {
  // fbo_ stands for all three objects: they are created and deleted together.
  if (!fbo_) return;
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
  filter_ = 0;
}

bool ScaledTarget::Ensure(int width, int height) {
  // An unchanged size costs no GL work; a new one reallocates storage under the same names.
  if (fbo_ && width == width_ && height == height_) return true;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindTexture(GL_TEXTURE_2D, color_);
  // BGRA is llvmpipe's screen order (and Mesa picks its storage by the
  // format given here); GLES has no BGRA without an extension.
  const GLenum order = epoxy_is_desktop_gl() ? GL_BGRA : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, order, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Kept in step with the texture, so that Stretch() changes the filter only when it has to.
  filter_ = GL_LINEAR;
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  width_ = width;
  height_ = height;
  if (!complete) {
    Log::Warning("renderer: no {}x{} scene target; drawing at full size", width, height);
    ReleaseTarget();
  }
  return complete;
}

void ScaledTarget::Stretch(unsigned framebuffer, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  // Binding and viewport are already set by now, so later drawing lands correctly even with no
  // target to stretch.
  if (!fbo_) return;
  // The triangle has to replace every pixel, whatever depth, culling or blending the scene left
  // enabled.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  // 640x360 onto 1280x720 is an even 2x2 block and takes GL_NEAREST; 1088x612 does not divide it
  // and takes GL_LINEAR.
  const GLint filter = EvenUpscale(width_, height_, width, height) ? GL_NEAREST : GL_LINEAR;
  if (filter != filter_) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    filter_ = filter;
  }
  program_.Use();
  glUniform1i(program_.Uniform("uScene"), 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace kage

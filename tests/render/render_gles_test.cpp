// The shaders are written for GLES 3.0 as much as for desktop GL 3.3: they
// compile and link in a real GLES 3.0 context (Mesa's, no display needed).
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/assets.h"
#include "engine/render/gl_program.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

// Holds a GLES 3.0 context for its own lifetime. A failed step in the constructor leaves current()
// false, so test that before any GL call.
class GlesContext {
 public:
  GlesContext() {
    // Checked first because epoxy aborts on a call to a function it cannot resolve.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
      display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) return;
    // The bound API decides what kind of context eglCreateContext makes, so this must come before
    // it.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display_, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, count ? config : nullptr, EGL_NO_CONTEXT, contextAttribs);
    // No surface is needed, as compiling and linking draw nothing.
    if (context_ != EGL_NO_CONTEXT) current_ = eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }
  ~GlesContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    // Released first, since EGL puts off destroying a context that is still current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    // The binding belongs to the thread and would outlive this object, so desktop GL is bound for
    // whatever runs next.
    eglBindAPI(EGL_OPENGL_API);
  }
  bool current() const { return current_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  bool current_ = false;
};

TEST(RenderGles, EveryShaderBuildsForGles3) {
  GlesContext gles;
  if (!gles.current()) GTEST_SKIP() << "no GLES 3.0 context on this machine";
  ASSERT_FALSE(epoxy_is_desktop_gl());
  Assets::SetRoot(test::TestWorld::SourceDir() + "/assets");
  for (const char* name : {"scene", "shadow", "effect", "ui"}) {
    SCOPED_TRACE(name);
    // Destroyed at the end of each pass, while the context is still current.
    GlProgram program;
    std::string error;
    EXPECT_TRUE(program.Load(name, error)) << error;
  }
}

}  // namespace
}  // namespace kage

// The window on SDL's offscreen driver (Mesa EGL): no display needed. The
// context, the pixel read-back with its row order, PNG screenshots, the
// window-event handling the game hooks into and the resting mouse point.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"

namespace kage {
namespace {

// Exercises Window by opening a real offscreen one in most tests, then drawing to it with GL calls
// or passing it handmade SDL events. DrawRedTop supplies the known picture that is read back, once
// from memory and once from a PNG file. Only one Window may exist at a time, so each test holds
// its own in a unique_ptr whose end frees the place for the next test. The last test asks for a
// window on a display and expects that to fail, leaving no current window.
constexpr int kW = 64, kH = 48;

// A failed open is recorded here and still returns null, so callers must ASSERT_NE before using
// the window. ASSERT cannot be used in a function that returns a value.
std::unique_ptr<Window> OpenOffscreen(int w = kW, int h = kH) {
  WindowOptions o;
  o.offscreen = true;
  o.width = w;
  o.height = h;
  std::string error;
  auto window = Window::Create(o, error);
  EXPECT_NE(window, nullptr) << error;
  return window;
}

// The top quarter red over a sky-blue clear: tells the rows' order apart.
void DrawRedTop(Window& w) {
  w.Clear({0.5f, 0.75f, 1.0f, 1.0f});
  // glClear honours the scissor box, so the second clear paints just the strip. The test has to go
  // off again afterwards, because GL state outlives this call and would clip later clears.
  glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom, so the top quarter starts at three quarters of the height: for
  // 48 rows, y = 36 and 12 rows up. Subtracting, rather than dividing by four, makes the strip
  // reach the top edge for heights that are not a multiple of four.
  glScissor(0, w.height() * 3 / 4, w.width(), w.height() - w.height() * 3 / 4);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

TEST(WindowOffscreen, OpensA33CoreContextOfTheAskedSize) {
  auto w = OpenOffscreen();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Window::Current(), w.get());
  EXPECT_EQ(w->width(), kW);
  EXPECT_EQ(w->height(), kH);
  EXPECT_TRUE(w->offscreen());
  // epoxy reports ten times the major version plus the minor, so 33 means 3.3.
  EXPECT_GE(epoxy_gl_version(), 33);
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

  // One window at a time; a closed one makes room for the next.
  std::string error;
  WindowOptions o;
  o.offscreen = true;
  // Asked while w is still open: the refusal must come with a message.
  EXPECT_EQ(Window::Create(o, error), nullptr);
  EXPECT_FALSE(error.empty());
  w.reset();
  EXPECT_EQ(Window::Current(), nullptr);
  auto again = OpenOffscreen(32, 32);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->width(), 32);
}

TEST(WindowOffscreen, ReadPixelsGivesTopDownRowsAndRestoresState) {
  auto w = OpenOffscreen();
  ASSERT_NE(w, nullptr);
  DrawRedTop(*w);
  GLuint fbo = 0;  // a renderer's own framebuffer stays bound across a read-back
  glGenFramebuffers(1, &fbo);
  // This framebuffer has no attachments, so no pixels can come from it. The colour checks below
  // pass only if ReadPixels binds the window's own framebuffer for the read.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // GL's default is 4, so a read-back that merely reset the alignment instead of restoring it
  // would fail the check below.
  glPixelStorei(GL_PACK_ALIGNMENT, 8);

  std::vector<uint8_t> rgba;
  int rw = 0, rh = 0;
  ASSERT_TRUE(w->ReadPixels(rgba, rw, rh));
  ASSERT_EQ(rw, kW);
  ASSERT_EQ(rh, kH);
  ASSERT_EQ(rgba.size(), size_t(kW * kH * 4));
  // Rows are tightly packed from the top, four bytes a pixel: (0, 12) starts at byte 12 * 64 * 4 =
  // 3072.
  auto px = [&](int x, int y) { return &rgba[(size_t(y) * kW + x) * 4]; };
  // The points straddle the colour edge: row 11 is the last red one and row 12 the first blue.
  // Rows in GL's bottom-up order would put blue at (0, 0).
  struct Case {
    int x, y;
    uint8_t r, g, b;
  } cases[] = {
      {0, 0, 255, 0, 0}, {kW - 1, kH / 4 - 1, 255, 0, 0}, {0, kH / 4, 128, 191, 255}, {kW - 1, kH - 1, 128, 191, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
    // One step of slack, since 0.5 * 255 = 127.5 may round either way.
    EXPECT_NEAR(px(c.x, c.y)[0], c.r, 1);
    EXPECT_NEAR(px(c.x, c.y)[1], c.g, 1);
    EXPECT_NEAR(px(c.x, c.y)[2], c.b, 1);
    EXPECT_EQ(px(c.x, c.y)[3], 255);
  }

  GLint bound = 0, alignment = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(GLuint(bound), fbo);
  EXPECT_EQ(alignment, 8);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
}

TEST(WindowOffscreen, ScreenshotWritesAPngOfTheFrame) {
  // An odd width: rows are not a multiple of four bytes in RGB.
  auto w = OpenOffscreen(kW + 1, kH);
  ASSERT_NE(w, nullptr);
  DrawRedTop(*w);
  const auto file = std::filesystem::path(testing::TempDir()) / "kage_window_shot.png";
  // A shot left by an earlier run must not satisfy the load below.
  std::filesystem::remove(file);
  std::string error;
  ASSERT_TRUE(Screenshot::Save(*w, file.string(), error)) << error;

  int pw = 0, ph = 0, comp = 0;
  // The last argument makes the decoded pixels RGB whatever the file holds, while comp reports the
  // file's own channel count. Checking comp for 3 therefore proves the PNG has no alpha.
  uint8_t* img = stbi_load(file.string().c_str(), &pw, &ph, &comp, 3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(pw, kW + 1);
  EXPECT_EQ(ph, kH);
  EXPECT_EQ(comp, 3);
  const uint8_t* top = img;
  // The last pixel, at byte (47 * 65 + 64) * 3 = 9357. A slip in row length adds up over the rows,
  // so the far corner shows it best.
  const uint8_t* bottom = img + (size_t(ph - 1) * pw + pw - 1) * 3;
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_NEAR(bottom[0], 128, 1);
  EXPECT_NEAR(bottom[2], 255, 1);
  stbi_image_free(img);
  std::filesystem::remove(file);
}

TEST(WindowOffscreen, WritePngRefusesBadInput) {
  std::string error;
  // A 2 by 2 picture at four bytes a pixel needs 16 bytes, not 10.
  EXPECT_FALSE(Screenshot::WritePng("unused.png", std::vector<uint8_t>(10), 2, 2, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  // The buffer has the right size this time, so the folder that does not exist is what makes the
  // write fail, and the message must name the file.
  const auto dir = std::filesystem::path(testing::TempDir()) / "kage_no_such_dir" / "x.png";
  EXPECT_FALSE(Screenshot::WritePng(dir.string(), std::vector<uint8_t>(16, 255), 2, 2, error));
  EXPECT_NE(error.find("x.png"), std::string::npos);
}

// The ID has to be the window's own, as HandleEvent turns away events that carry another one.
SDL_Event WindowEvent(Window& w, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w.sdlWindow());
  e.window.event = event;
  return e;
}

TEST(WindowOffscreen, WindowEventsDriveFocusResizeAndClose) {
  auto w = OpenOffscreen();
  ASSERT_NE(w, nullptr);
  std::vector<bool> focus;
  w->onFocusChanged = [&](bool f) { focus.push_back(f); };
  std::vector<std::pair<int, int>> sizes;
  w->onResized = [&](int width, int height) { sizes.emplace_back(width, height); };

  EXPECT_TRUE(w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_FALSE(w->focused());
  EXPECT_TRUE(w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_FOCUS_LOST)));  // no change, no call
  EXPECT_TRUE(w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_FOCUS_GAINED)));
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));

  // The handmade events carry no size, so the 80 by 60 reported below must come from the SDL
  // window itself. That is why it is resized first.
  SDL_SetWindowSize(w->sdlWindow(), 80, 60);
  w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_SIZE_CHANGED));
  w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_RESIZED));  // same size again: one call
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{80, 60}}));
  EXPECT_EQ(w->width(), 80);

  // Another window's events and plain input are not the window's.
  SDL_Event other = WindowEvent(*w, SDL_WINDOWEVENT_CLOSE);
  other.window.windowID += 100;
  EXPECT_FALSE(w->HandleEvent(other));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  EXPECT_FALSE(w->HandleEvent(key));
  key.key.keysym.sym = SDLK_F11;  // fullscreen is the window's, never game input
  EXPECT_TRUE(w->HandleEvent(key));
  EXPECT_FALSE(w->fullscreen());  // offscreen has no screen to fill

  // Still false after the other window's close event above.
  EXPECT_FALSE(w->closeRequested());
  w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(w->closeRequested());
}

TEST(WindowOffscreen, MousePointIsOnlyAFreeRealMouseOverTheWindow) {
  auto w = OpenOffscreen();
  ASSERT_NE(w, nullptr);
  // SDL tells mice apart by which: 0 here is a real mouse, SDL_TOUCH_MOUSEID the one it makes up
  // from touches.
  auto motion = [&](int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(w->sdlWindow());
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    EXPECT_FALSE(w->HandleEvent(e));  // watched, still the game's input
  };
  // No motion has been seen yet, so there is no point, rather than one at (0, 0).
  EXPECT_FALSE(w->MousePoint());
  motion(10, 20, 0);
  EXPECT_EQ(w->MousePoint(), Vec2(10, 20));
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  EXPECT_FALSE(w->HandleEvent(finger));
  EXPECT_FALSE(w->MousePoint());  // touches never hover
  motion(12, 20, SDL_TOUCH_MOUSEID);
  EXPECT_FALSE(w->MousePoint());  // nor does the mouse SDL makes of a touch
  // Real motion brings the point back after a touch has taken it away.
  motion(12, 22, 0);
  EXPECT_EQ(w->MousePoint(), Vec2(12, 22));
  w->HandleEvent(WindowEvent(*w, SDL_WINDOWEVENT_LEAVE));
  EXPECT_FALSE(w->MousePoint());
}

TEST(WindowOffscreen, WindowedRequestWithoutADisplayFails) {
  // This changes the environment of the whole process, so tests that run after it see no display
  // either.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  EXPECT_EQ(Window::Create(WindowOptions{}, error), nullptr);
  EXPECT_NE(error.find("display"), std::string::npos) << error;
  EXPECT_EQ(Window::Current(), nullptr);
}

}  // namespace
}  // namespace kage

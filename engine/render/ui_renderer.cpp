/*
 * Turns a list of UI quads into triangles and draws them with as few GL calls as list order
 * allows. Render resolves a texture for each quad, AddSplit and AddQuad append the vertices, and
 * one buffer upload serves all the draws. Each entry of runTextures_ stands for six entries of
 * vertices_, so the two must grow together. Init has to succeed before Render, and GL calls in
 * both, as in Release, need the context to be current.
 */
#include "engine/render/ui_renderer.h"

#include <epoxy/gl.h>

#include <cmath>

namespace kage {

UiRenderer::~UiRenderer() { Release(); }

bool UiRenderer::Init(std::string& error) {
  if (!program_.Load("ui", error) || !flatProgram_.Load("ui", "ui_flat", error)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  // The vertex array records the attribute layout and the buffer it reads from, so Render only has
  // to bind vao_ to get both back.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  ready_ = true;
  return true;
}

void UiRenderer::Release() {
  // Makes a second call harmless, as when the destructor follows an explicit Release.
  if (!ready_) return;
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.gl);
  textures_.clear();
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  white_ = vbo_ = vao_ = 0;
  program_.Release();
  flatProgram_.Release();
  ready_ = false;
}

unsigned UiRenderer::TextureFor(const UiTexture* texture) {
  // An upload reads width * height * 4 bytes, so a 16x8 picture needs at least 512. Anything
  // unusable maps to white_, which AddSplit draws as flat colour.
  if (!texture || texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() < static_cast<size_t>(texture->width) * texture->height * 4)
    return white_;
  Texture& t = textures_[texture->id];
  // Any difference in version or size uploads again, under the same GL name.
  if (t.gl && t.version == texture->version && t.width == texture->width && t.height == texture->height) return t.gl;
  if (!t.gl) glGenTextures(1, &t.gl);
  glBindTexture(GL_TEXTURE_2D, t.gl);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->rgba.data());
  // Only level 0 is uploaded; the default minifying filter would want mipmaps and leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = texture->version;
  t.width = texture->width;
  t.height = texture->height;
  ++uploads_;
  return t.gl;
}

void UiRenderer::AddQuad(const UiQuad& q, Vec4 color, unsigned texture) {
  Vec2 p[4] = {{q.min.x, q.min.y}, {q.max.x, q.min.y}, {q.max.x, q.max.y}, {q.min.x, q.max.y}};
  if (q.rotation != 0.0f) {
    // Degrees about the quad's own centre. At 90, a corner offset of (-2, -1) becomes (1, -2); the
    // uv stay put, so the picture turns with the quad.
    const Vec2 mid = (q.min + q.max) * 0.5f;
    const float a = glm::radians(q.rotation), cs = std::cos(a), sn = std::sin(a);
    for (Vec2& v : p) {
      const Vec2 d = v - mid;
      v = mid + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
    }
  }
  const Vec2 uv[4] = {{q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
  for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back({p[k], uv[k], color});
  runTextures_.push_back(texture);
}

void UiRenderer::AddSplit(const UiQuad& q, unsigned texture) {
  const Vec4 color(q.color.r, q.color.g, q.color.b, q.color.a);
  if (texture == white_) {
    AddQuad(q, color, 0);
    return;
  }
  cells_.clear();
  cutter_.Split(q, cells_);
  for (const UiQuadCell& c : cells_) {
    UiQuad cell = q;
    cell.min = c.min;
    cell.max = c.max;
    cell.uvMin = c.uvMin;
    cell.uvMax = c.uvMax;
    // A flat cell's single texel colour is folded into the vertex colour: 0.5 times a quad's 0.8
    // gives 0.4.
    if (c.kind == UiQuadCell::Kind::Flat)
      AddQuad(cell, color * Vec4(c.texel.r, c.texel.g, c.texel.b, c.texel.a), 0);
    else
      AddQuad(cell, color, texture);
  }
}

void UiRenderer::Render(const UiDrawList& list, int width, int height) {
  drawCalls_ = 0;
  if (list.quads.empty() || width <= 0 || height <= 0) return;
  // Textures first: uploads must not fall between the vertex upload and its draws.
  quadTextures_.clear();
  for (const UiQuad& q : list.quads) quadTextures_.push_back(TextureFor(q.texture));

  vertices_.clear();
  runTextures_.clear();
  // Invisible quads are skipped here, not above, so that quadTextures_ keeps the list's indices.
  for (size_t k = 0; k < list.quads.size(); ++k)
    if (list.quads[k].color.a > 0.0f) AddSplit(list.quads[k], quadTextures_[k]);
  if (runTextures_.empty()) return;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 leaves 0.75, where
  // GL_SRC_ALPHA would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // program_ must come last: it stays in use for the uTexture uniform below and matches flatInUse
  // starting false.
  for (const GlProgram* p : {&flatProgram_, &program_}) {
    p->Use();
    glUniform2f(p->Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  }
  glUniform1i(program_.Uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  bool flatInUse = false;
  size_t runStart = 0;
  // Runs one step past the end to draw the last run. Textures 7, 7, 0, 7 give three draws,
  // starting at vertices 0, 12 and 18.
  for (size_t k = 1; k <= runTextures_.size(); ++k)
    if (k == runTextures_.size() || runTextures_[k] != runTextures_[runStart]) {
      const unsigned texture = runTextures_[runStart];
      if ((texture == 0) != flatInUse) {
        flatInUse = texture == 0;
        (flatInUse ? flatProgram_ : program_).Use();
      }
      if (texture) glBindTexture(GL_TEXTURE_2D, texture);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runStart * 6), static_cast<GLsizei>((k - runStart) * 6));
      ++drawCalls_;
      runStart = k;
    }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
}

}  // namespace kage

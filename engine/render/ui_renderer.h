#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_program.h"
#include "engine/render/ui_quad_cells.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

// Draws UI draw lists over the frame: quads in list order, one draw per run
// of quads that share a texture. Textures are uploaded by id, again only when
// their version moves on. Quads of a flat colour, and the plain parts of
// stretched pictures, take a program that reads no texture; clear parts are
// left out.
class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool Init(std::string& error);
  void Release();
  void Render(const UiDrawList& list, int width, int height);
  int drawCalls() const { return drawCalls_; }
  int textureUploads() const { return uploads_; }

 private:
  struct Vertex {
    Vec2 pos;
    Vec2 uv;
    Vec4 color;
  };
  struct Texture {
    unsigned gl = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
  };
  unsigned TextureFor(const UiTexture* texture);
  // Appends one quad's two triangles; texture 0 draws it flat.
  void AddQuad(const UiQuad& q, Vec4 color, unsigned texture);
  // Appends the quad cut into cells: clear ones left out, plain ones flat.
  void AddSplit(const UiQuad& q, unsigned texture);

  GlProgram program_;
  GlProgram flatProgram_;
  UiQuadCells cutter_;
  std::vector<UiQuadCell> cells_;
  unsigned vao_ = 0, vbo_ = 0, white_ = 0;
  bool ready_ = false;
  std::unordered_map<uint32_t, Texture> textures_;
  std::vector<Vertex> vertices_;
  std::vector<unsigned> quadTextures_;  // of each quad of the list
  std::vector<unsigned> runTextures_;   // of each quad drawn, 0 for flat ones
  int drawCalls_ = 0;
  int uploads_ = 0;
};

}  // namespace kage

#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl_program.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

// Draws UI draw lists over the frame: quads in list order, one draw per run
// of quads that share a texture. Textures are uploaded by id, again only when
// their version moves on.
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

  GlProgram program_;
  unsigned vao_ = 0, vbo_ = 0, white_ = 0;
  bool ready_ = false;
  std::unordered_map<uint32_t, Texture> textures_;
  std::vector<Vertex> vertices_;
  std::vector<unsigned> quadTextures_;
  int drawCalls_ = 0;
  int uploads_ = 0;
};

}  // namespace kage

#pragma once
// The flat icons (tools/ui draws them into ui/icons.png with ui/icons.json
// naming their rects), loaded once per process on first use.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

class UiIconAtlas {
 public:
  static constexpr uint32_t kTextureId = 2;

  static UiIconAtlas& Default();

  bool loaded() const { return loaded_; }
  const UiTexture& texture() const { return texture_; }
  // False when the atlas has no icon of that name.
  bool Find(std::string_view name, Vec2& uvMin, Vec2& uvMax) const;
  std::vector<std::string> Names() const;

 private:
  UiIconAtlas();
  struct Entry {
    Vec2 uvMin, uvMax;
  };
  bool loaded_ = false;
  std::map<std::string, Entry, std::less<>> icons_;
  UiTexture texture_;
};

}  // namespace kage

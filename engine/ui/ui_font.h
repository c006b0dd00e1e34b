#pragma once
// The UI font: DejaVu Sans baked once per process into an RGBA atlas at one
// size and scaled for every text size. Measuring and line breaking work
// headless (tests measure text); only drawing needs the renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

struct UiGlyph {
  Vec2 min{0.0f};  // relative to the pen at the baseline, y down, at the baked size
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
  float advance = 0.0f;
};

class UiFont {
 public:
  static constexpr uint32_t kTextureId = 1;
  static constexpr float kBakeSize = 48.0f;
  static constexpr uint32_t kFirst = 32;
  static constexpr uint32_t kCount = 224;  // 32..255: ASCII and Latin-1

  // Baked from fonts/DejaVuSans.ttf under the assets root on first use.
  static UiFont& Default();
  // A font baked from the bytes of a TrueType file. A damaged file leaves it
  // unloaded (no letters, zero widths) with `error` saying why.
  static std::unique_ptr<UiFont> FromBytes(std::vector<unsigned char> data, const std::string& label,
                                           std::string& error);

  bool loaded() const { return loaded_; }
  const UiTexture& texture() const { return texture_; }

  float LineHeight(float size) const { return lineHeight_ * size / kBakeSize; }
  float Ascent(float size) const { return ascent_ * size / kBakeSize; }
  const UiGlyph& Glyph(char32_t c) const;
  float Advance(char32_t c, float size) const { return Glyph(c).advance * size / kBakeSize; }
  float Width(std::u32string_view line, float size) const;

  // Lines of the text; with maxWidth > 0 words wrap to it (a word longer than
  // the width breaks between letters). Newlines always break.
  std::vector<std::u32string> Lines(std::string_view utf8, float size, float maxWidth) const;
  // Width of the widest line and the height of all lines.
  Vec2 Measure(std::string_view utf8, float size, float maxWidth = 0.0f) const;

  static std::u32string Decode(std::string_view utf8);

 private:
  UiFont() = default;
  bool Bake(std::vector<unsigned char> data, const std::string& label, std::string& error);
  bool loaded_ = false;
  float ascent_ = 0.0f;
  float lineHeight_ = 0.0f;
  std::vector<UiGlyph> glyphs_;
  UiGlyph missing_;
  UiTexture texture_;
};

}  // namespace kage

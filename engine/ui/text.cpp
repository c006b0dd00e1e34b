/*
 * Lays out a string and draws it glyph by glyph as quads from the font's texture. Layout compares
 * the current text, settings and box with those of the cached result and, when they differ, picks
 * a size with FitSize and asks the font for the extent and lines. EffectiveSize, PreferredSize and
 * Draw all go through it, so they agree on one size. The cache is refilled in place, so a
 * reference from Layout shows new contents after the next refill.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_font.h"

namespace kage {

Text::Text() { raycastTarget = false; }

float Text::WrapWidth() const {
  const RectTransform* r = rect();
  // Zero means no wrapping, so a wrapped box narrower than 1 unit is raised to 1 to stay distinct
  // from it.
  return wrapping && r ? std::max(r->size().x, 1.0f) : 0.0f;
}

float Text::FitSize() const {
  const RectTransform* r = rect();
  if (!bestFit || !r) return fontSize;
  const UiFont& font = UiFont::Default();
  // Whole sizes from the largest down: the first that fits wins.
  for (float s = fontSize; s > minSize; s -= 1.0f) {
    const Vec2 m = font.Measure(text, s, wrapping ? r->size().x : 0.0f);
    if (m.x <= r->size().x + 0.01f && m.y * lineSpacing <= r->size().y + 0.01f) return s;
  }
  // Reached when no size above minSize fits, so the text may still overflow. With fontSize 24 and
  // minSize 10, sizes 24 down to 11 are measured and 10 is taken unmeasured. The min stops a
  // larger minSize from enlarging the text.
  return std::min(minSize, fontSize);
}

const Text::Laid& Text::Layout() const {
  const RectTransform* r = rect();
  // The negative size marks a missing RectTransform, keeping it apart from a real box of zero
  // size.
  const Vec2 box = r ? r->size() : Vec2(-1.0f);
  Laid& l = laid_;
  // A new setting that affects layout must be compared here and copied below, or changing it would
  // leave the old lines in use. Colour and alignment are absent because Draw applies them itself.
  if (l.valid && l.text == text && l.fontSize == fontSize && l.minSize == minSize && l.lineSpacing == lineSpacing &&
      l.wrapping == wrapping && l.bestFit == bestFit && l.box == box)
    return l;
  l.valid = true;
  l.text = text;
  l.fontSize = fontSize;
  l.minSize = minSize;
  l.lineSpacing = lineSpacing;
  l.wrapping = wrapping;
  l.bestFit = bestFit;
  l.box = box;
  const UiFont& font = UiFont::Default();
  l.size = FitSize();
  l.extent = font.Measure(text, l.size, WrapWidth());
  l.lines = font.Lines(text, l.size, WrapWidth());
  return l;
}

float Text::EffectiveSize() const { return Layout().size; }

Vec2 Text::PreferredSize() const {
  Vec2 m = Layout().extent;
  m.y *= lineSpacing;
  return m;
}

void Text::Draw(UiDrawContext& ctx) {
  if (text.empty() || color.a <= 0.0f) return;
  const UiFont& font = UiFont::Default();
  if (!font.loaded()) return;
  const Laid& laid = Layout();
  const float size = laid.size;
  // Glyph boxes and advances are measured at kBakeSize; this converts them to canvas units.
  const float scale = size / UiFont::kBakeSize;
  const auto& lines = laid.lines;
  const Vec2 box = ctx.rect.size();
  const float lineHeight = font.LineHeight(size) * lineSpacing;
  const float total = lineHeight * static_cast<float>(lines.size());
  const int a = static_cast<int>(alignment);
  // The enum counts row by row, three to a row: MiddleRight is 5, giving row 1 and column 2.
  const int row = a / 3, col = a % 3;
  // Pen positions in a y-down frame from the box's top-left corner.
  float top = row == 0 ? 0.0f : row == 1 ? (box.y - total) * 0.5f : box.y - total;
  for (size_t k = 0; k < lines.size(); ++k) {
    const float w = font.Width(lines[k], size);
    float x = col == 0 ? 0.0f : col == 1 ? (box.x - w) * 0.5f : box.x - w;
    const float baseline = top + static_cast<float>(k) * lineHeight + font.Ascent(size);
    for (char32_t c : lines[k]) {
      const UiGlyph& g = font.Glyph(c);
      // A glyph with no width draws nothing, but its advance below still moves the pen.
      if (g.max.x > g.min.x) {
        const Vec2 lo(x + g.min.x * scale, baseline + g.min.y * scale);
        const Vec2 hi(x + g.max.x * scale, baseline + g.max.y * scale);
        // Back to the box's y-up frame.
        ctx.Quad({lo.x, box.y - hi.y}, {hi.x, box.y - lo.y}, color, &font.texture(), g.uvMin, g.uvMax);
      }
      x += g.advance * scale;
    }
  }
}

KAGE_REGISTER(Text, UiElement) {
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("color", &Text::color);
  t.Field("alignment", &Text::alignment);
  t.Field("wrapping", &Text::wrapping);
  t.Field("bestFit", &Text::bestFit);
  t.Field("minSize", &Text::minSize);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Method("SetText", &Text::SetText);
}

}  // namespace kage

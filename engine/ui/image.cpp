/*
 * Draws a rectangle in plain colour or with an atlas picture, whole, nine-sliced or fitted to its
 * aspect. A Button on the same object can tint the colour and replace the picture, which Draw
 * picks up through DrawnColor and DrawnSprite.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_icon_atlas.h"

namespace kage {

Image::Image() = default;

Color Image::DrawnColor() const {
  Color c = color;
  // A disabled Button component gives no tint, though its sprite still applies in DrawnSprite.
  if (const Button* b = GetComponent<Button>(); b && b->IsEnabled()) {
    const Color t = b->CurrentTint();
    c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
  }
  return c;
}

const std::string& Image::DrawnSprite() const {
  if (const Button* b = GetComponent<Button>(); b && !b->sprite.empty()) return b->sprite;
  return sprite;
}

void Image::Draw(UiDrawContext& ctx) {
  const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  const Color c = DrawnColor();
  if (c.a <= 0.0f) return;
  Vec2 size = ctx.rect.size();
  Vec2 lo(0.0f), hi = size;
  const std::string& name = DrawnSprite();
  Vec2 uvMin(0.0f), uvMax(1.0f);
  const UiTexture* tex = nullptr;
  UiIconAtlas& atlas = UiIconAtlas::Default();
  if (!name.empty() && atlas.Find(name, uvMin, uvMax)) {
    tex = &atlas.texture();
    if (sliced()) {
      // A bar fills by drawing a shorter box, so its rounded end travels with it.
      ctx.SlicedQuad(lo, {lo.x + size.x * fill, hi.y}, c, *tex, uvMin, uvMax, border, borderScale);
      return;
    }
    if (preserveAspect) {
      // Measured in pixels, as uv fractions distort the ratio when the atlas is not square.
      const Vec2 px = (uvMax - uvMin) * Vec2(atlas.texture().width, atlas.texture().height);
      const float aspect = px.y > 0 ? px.x / px.y : 1.0f;
      Vec2 fit = size;
      // A square picture in a 200x100 box becomes 100x100, starting at x 50.
      if (size.x / std::max(size.y, 1e-6f) > aspect)
        fit.x = size.y * aspect;
      else
        fit.y = size.x / aspect;
      lo = (size - fit) * 0.5f;
      hi = lo + fit;
    }
  }
  // Cuts quad and uv alike, so a fill of 0.25 shows the left quarter unsquashed.
  if (fill < 1.0f) {
    hi.x = lo.x + (hi.x - lo.x) * fill;
    uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * fill;
  }
  ctx.Quad(lo, hi, c, tex, uvMin, uvMax);
}

KAGE_REGISTER(Image, UiElement) {
  t.Field("color", &Image::color);
  t.Field("sprite", &Image::sprite);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("border", &Image::border);
  t.Field("borderScale", &Image::borderScale);
}

}  // namespace kage

#pragma once
#include "engine/math/math.h"
#include "engine/ui/nine_slice.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"

namespace kage {

// What an element draws with: the list and the box it was laid out in.
struct UiDrawContext {
  UiDrawList& list;
  const RectTransform& rect;

  // A quad given in the box's own frame (canvas units, y up, origin at the
  // lower-left corner); rotation and scale of the box apply. extraRotation
  // turns the quad about its own centre, counter-clockwise, in degrees.
  void Quad(Vec2 localMin, Vec2 localMax, const Color& color, const UiTexture* texture = nullptr, Vec2 uvMin = {0, 0},
            Vec2 uvMax = {1, 1}, float extraRotation = 0.0f) const {
    const Vec2 center = rect.toScreen().Apply((localMin + localMax) * 0.5f);
    const Vec2 half = glm::abs(localMax - localMin) * 0.5f * rect.screenScale();
    UiQuad q;
    q.min = center - half;
    q.max = center + half;
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = color;
    q.texture = texture;
    // Layout angles turn counter-clockwise; quads turn clockwise in window pixels.
    q.rotation = -(rect.screenRotation() + extraRotation);
    list.quads.push_back(q);
  }

  // A picture nine-sliced over localMin..localMax (see NineSlice).
  void SlicedQuad(Vec2 localMin, Vec2 localMax, const Color& color, const UiTexture& texture, Vec2 uvMin, Vec2 uvMax,
                  Vec4 border, float borderScale) const {
    const Vec2 pixels = (uvMax - uvMin) * Vec2(texture.width, texture.height);
    for (const SlicePiece& p : NineSlice(localMin, localMax, uvMin, uvMax, pixels, border, borderScale))
      Quad(p.min, p.max, color, &texture, p.uvMin, p.uvMax);
  }
};

}  // namespace kage

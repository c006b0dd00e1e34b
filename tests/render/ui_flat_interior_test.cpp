// The flat middle the UI renderer draws without reading the picture: it
// must lie where a filtered read gives exactly one colour, and nowhere else.
#include "engine/render/ui_flat_interior.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kage {
namespace {

constexpr uint8_t kRim[4] = {200, 10, 10, 255};
constexpr uint8_t kMiddle[4] = {20, 40, 60, 180};

// 32x32 texels: a 2-texel rim around a plain middle, and in the middle's
// centre one texel of another colour unless `plain`.
UiTexture Picture(bool plain) {
  UiTexture t;
  t.width = t.height = 32;
  t.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool rim = x < 2 || y < 2 || x >= 30 || y >= 30;
      for (int c = 0; c < 4; ++c) t.rgba[(y * 32 + x) * 4 + c] = rim ? kRim[c] : kMiddle[c];
    }
  t.id = plain ? 7 : 8;  // pictures are told apart by id and version, as the renderer's uploads are
  if (!plain)
    for (int c = 0; c < 4; ++c) t.rgba[(16 * 32 + 16) * 4 + c] = kRim[c];
  return t;
}

UiQuad Stretched(const UiTexture& t, Vec2 min, Vec2 size) {
  UiQuad q;
  q.min = min;
  q.max = min + size;
  q.texture = &t;
  return q;
}

TEST(UiFlatInterior, TheMiddleStopsHalfATexelShortOfTheRimInWholePixels) {
  const UiTexture t = Picture(true);
  UiFlatInteriors interiors;
  // 10 pixels a texel: texels 2..30 are plain, so reads are plain from 2.5 to 29.5 texels.
  const UiFlatInterior f = interiors.Find(Stretched(t, {100, 50}, {320, 320}));
  ASSERT_TRUE(f.found);
  EXPECT_GE(f.min.x, 100 + 25.0f);
  EXPECT_LE(f.max.x, 100 + 295.0f);
  EXPECT_GE(f.min.y, 50 + 25.0f);
  EXPECT_LE(f.max.y, 50 + 295.0f);
  EXPECT_LE(f.min.x, 100 + 27.0f);  // and not much less than that
  EXPECT_GE(f.max.x, 100 + 293.0f);
  EXPECT_EQ(f.min, glm::floor(f.min));
  EXPECT_EQ(f.max, glm::floor(f.max));
  EXPECT_NEAR(f.texel.r, 20 / 255.0f, 1e-6f);
  EXPECT_NEAR(f.texel.a, 180 / 255.0f, 1e-6f);
  // The same region again comes from the cache and says the same.
  EXPECT_EQ(interiors.Find(Stretched(t, {100, 50}, {320, 320})).max, f.max);
}

TEST(UiFlatInterior, NoMiddleWhereItWouldNotHoldOrNotPay) {
  const UiTexture plain = Picture(true), spotted = Picture(false);
  UiFlatInteriors interiors;
  UiQuad rotated = Stretched(plain, {0, 0}, {320, 320});
  rotated.rotation = 30;
  UiQuad flat = Stretched(plain, {0, 0}, {320, 320});
  flat.texture = nullptr;
  UiQuad mirrored = Stretched(plain, {0, 0}, {320, 320});
  std::swap(mirrored.uvMin, mirrored.uvMax);
  const struct {
    const char* what;
    UiQuad quad;
  } cases[] = {
      {"rotated", rotated},
      {"no picture", flat},
      {"mirrored", mirrored},
      {"too small to pay", Stretched(plain, {0, 0}, {32, 32})},
      {"the centre texel differs", Stretched(spotted, {0, 0}, {320, 320})},
  };
  for (const auto& c : cases) EXPECT_FALSE(interiors.Find(c.quad).found) << c.what;
}

TEST(UiFlatInterior, ARegionOfTheMiddleAloneMayUseItAllTheWayToItsEdges) {
  // A nine-slice centre: uv inside the plain middle, texels around it plain too.
  const UiTexture t = Picture(true);
  UiFlatInteriors interiors;
  UiQuad q = Stretched(t, {0, 0}, {200, 100});
  q.uvMin = {8 / 32.0f, 8 / 32.0f};
  q.uvMax = {24 / 32.0f, 24 / 32.0f};
  const UiFlatInterior f = interiors.Find(q);
  ASSERT_TRUE(f.found);
  EXPECT_EQ(f.min, Vec2(0, 0));
  EXPECT_EQ(f.max, Vec2(200, 100));
}

}  // namespace
}  // namespace kage

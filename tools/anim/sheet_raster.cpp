/*
 * Rasterises flat shapes and small text into an RGBA byte buffer. Canvas reduces every shape to
 * single pixels written through Put, which does the clipping and colour conversion, so shapes may
 * hang over the edges. DepthList sits on top: shapes are added in any order with a depth, and Draw
 * sorts them, paints the farthest first and empties the list for the next figure.
 */
#include "sheet_raster.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace kage::sheet {
namespace {

// 3x5 glyphs, rows top to bottom.
struct Glyph {
  char c;
  // Fifteen characters; the dot at row r, column c is at r * 3 + c.
  const char* rows;
};
constexpr Glyph kFont[] = {
    {'A', "010101111101101"}, {'B', "110101110101110"}, {'C', "011100100100011"}, {'D', "110101101101110"},
    {'E', "111100110100111"}, {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
    {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"}, {'L', "100100100100111"},
    {'M', "101111111101101"}, {'N', "110101101101101"}, {'O', "010101101101010"}, {'P', "110101110100100"},
    {'Q', "010101101110011"}, {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
    {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"}, {'X', "101101010101101"},
    {'Y', "101101010010010"}, {'Z', "111001010100111"}, {'0', "111101101101111"}, {'1', "010110010010111"},
    {'2', "110001010100111"}, {'3', "110001010001110"}, {'4', "101101111001001"}, {'5', "111100110001110"},
    {'6', "011100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"}, {'9', "111101111001110"},
    {'.', "000000000000010"}, {'_', "000000000000111"}, {'-', "000000111000000"}, {':', "000010000010000"},
    {'/', "001001010100100"}, {'(', "010100100100010"}, {')', "010001001001010"}, {'=', "000111000111000"},
};

// Lower case is folded to upper case first. The unsigned cast matters because toupper is undefined
// for negative char values. Characters not in the table, such as a space, give nullptr.
const char* GlyphRows(char c) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& g : kFont)
    if (g.c == c) return g.rows;
  return nullptr;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // The position along the segment, clamped so points beyond an end measure to that end. When both
  // ends coincide it stays 0, which avoids dividing by zero and makes a stadium a circle.
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

}  // namespace

Canvas::Canvas(int width, int height, Rgb background) : width_(width), height_(height) {
  // Four bytes a pixel; the cast comes first so the product is computed in size_t, not int.
  rgba_.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Put(x, y, background);
}

void Canvas::Put(int x, int y, Rgb c) {
  // The one bounds check for all drawing; without it, a shape over the edge would write outside
  // the buffer.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  // Clamping keeps a bright colour from overflowing the byte, and adding 0.5 rounds: 0.5 becomes
  // 128.
  p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
  p[3] = 255;
}

void Canvas::Polygon(const std::vector<Vec2>& points, Rgb color) {
  if (points.size() < 3) return;
  Vec2 lo = points[0], hi = points[0];
  for (const Vec2& p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
  // Winding-independent inside test: every edge keeps the pixel on one side.
  for (int y = static_cast<int>(std::floor(lo.y)); y <= static_cast<int>(std::ceil(hi.y)); ++y)
    for (int x = static_cast<int>(std::floor(lo.x)); x <= static_cast<int>(std::ceil(hi.x)); ++x) {
      // Tests the pixel's centre, not its corner.
      const Vec2 p(x + 0.5f, y + 0.5f);
      int sign = 0;
      bool inside = true;
      for (size_t i = 0; i < points.size() && inside; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % points.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // Zero means the centre lies on the edge's line. It casts no vote, so pixels exactly on an
        // edge count as inside.
        const int s = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) inside = false;
        if (s != 0) sign = s;
      }
      if (inside) Put(x, y, color);
    }
}

void Canvas::Stadium(Vec2 a, Vec2 b, float radius, Rgb color) {
  // The bounds grow by the radius so the round caps are scanned too.
  const Vec2 lo = glm::min(a, b) - radius, hi = glm::max(a, b) + radius;
  for (int y = static_cast<int>(std::floor(lo.y)); y <= static_cast<int>(std::ceil(hi.y)); ++y)
    for (int x = static_cast<int>(std::floor(lo.x)); x <= static_cast<int>(std::ceil(hi.x)); ++x)
      if (SegmentDistance(Vec2(x + 0.5f, y + 0.5f), a, b) <= radius) Put(x, y, color);
}

// x1 and y1 are exclusive, so adjoining rectangles meet without overlapping, and an empty or
// reversed range draws nothing.
void Canvas::Rect(int x0, int y0, int x1, int y1, Rgb color) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Put(x, y, color);
}

void Canvas::Text(int x, int y, const std::string& text, int scale, Rgb color) {
  for (char c : text) {
    if (const char* rows = GlyphRows(c))
      for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 3; ++col)
          if (rows[r * 3 + col] == '1')
            Rect(x + col * scale, y + r * scale, x + (col + 1) * scale, y + (r + 1) * scale, color);
    // Three columns and one blank: at scale 2 each character takes 8 pixels. Characters without a
    // glyph advance as well, which is how spaces work.
    x += 4 * scale;
  }
}

void DepthList::AddPolygon(std::vector<Vec2> points, float depth, Rgb color) {
  // The negative radius marks the shape as a polygon for Draw.
  shapes_.push_back({std::move(points), -1.0f, depth, color});
}

void DepthList::AddStadium(Vec2 a, Vec2 b, float radius, float depth, Rgb color) {
  shapes_.push_back({{a, b}, radius, depth, color});
}

void DepthList::Draw(Canvas& canvas) {
  // A stable sort keeps shapes of equal depth in the order they were added, so the same input
  // gives the same picture.
  std::stable_sort(shapes_.begin(), shapes_.end(), [](const Shape& a, const Shape& b) { return a.depth < b.depth; });
  const Rgb rim{0.12f, 0.12f, 0.14f};
  for (const Shape& s : shapes_) {
    if (s.radius >= 0.0f) {
      // The rim is the same stadium 1.2 pixels wider, painted just before its fill. It therefore
      // covers farther limbs but not nearer ones.
      canvas.Stadium(s.points[0], s.points[1], s.radius + 1.2f, rim);
      canvas.Stadium(s.points[0], s.points[1], s.radius, s.color);
    } else {
      canvas.Polygon(s.points, s.color);
    }
  }
  shapes_.clear();
}

}  // namespace kage::sheet

#pragma once
// A small software canvas for contact sheets: flat shapes drawn far to near,
// and a blocky 3x5 font. No GPU, so sheets render the same on any machine.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace kage::sheet {

struct Rgb {
  float r, g, b;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }

  // A filled convex polygon in pixel coordinates.
  void Polygon(const std::vector<Vec2>& points, Rgb color);
  // Every pixel within `radius` of the segment a-b: capsules, spheres, thick lines.
  void Stadium(Vec2 a, Vec2 b, float radius, Rgb color);
  void Rect(int x0, int y0, int x1, int y1, Rgb color);
  // Upper-case text, `scale` pixels per font pixel, top-left at (x, y).
  void Text(int x, int y, const std::string& text, int scale, Rgb color);

 private:
  void Put(int x, int y, Rgb c);
  int width_, height_;
  std::vector<uint8_t> rgba_;
};

// Shapes collected for one figure, drawn far to near.
class DepthList {
 public:
  void AddPolygon(std::vector<Vec2> points, float depth, Rgb color);
  void AddStadium(Vec2 a, Vec2 b, float radius, float depth, Rgb color);
  // Draws with a dark rim so overlapping limbs stay apart, then empties the list.
  void Draw(Canvas& canvas);

 private:
  struct Shape {
    std::vector<Vec2> points;  // a polygon, or the two ends of a stadium
    float radius = -1.0f;      // < 0: a polygon
    float depth = 0.0f;        // larger is nearer
    Rgb color;
  };
  std::vector<Shape> shapes_;
};

}  // namespace kage::sheet

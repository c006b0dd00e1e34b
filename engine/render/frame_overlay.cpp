/*
 * Keeps the latest frame times in a ring buffer and draws them as a panel of flat rectangles with
 * two text lines. AddFrame is the ring's one writer; Build takes the last, median and worst times
 * from it, then appends the background, bars, 60 Hz line and text in that order, so each piece
 * follows the panel it sits on.
 */
#include "engine/render/frame_overlay.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kage {
namespace {

// Rows top to bottom, three bits each (4 = left column).
struct Glyph {
  char c;
  uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'-', {0, 0, 7, 0, 0}}, {'/', {1, 1, 2, 4, 4}}, {'%', {5, 1, 2, 4, 5}}, {'A', {2, 5, 7, 5, 5}},
    {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}},
    {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}},
    {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}},
    {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}},
    {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
    {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}},
    {'Z', {7, 1, 2, 4, 7}},
};

// Lower case is looked up as upper case. The cast to unsigned char matters because toupper is
// undefined for most negative values. Null means no glyph, and AddText leaves a blank space for
// it.
const Glyph* FindGlyph(char c) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

void FrameOverlay::AddFrame(float ms) {
  times_[static_cast<size_t>(next_)] = ms;
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

float FrameOverlay::Median() const {
  if (count_ == 0) return 0;
  std::array<float, kHistory> sorted = times_;
  // Works on a copy because times_ must keep its ring order. An even count takes the upper middle:
  // of 4 samples, index 2, the third smallest.
  std::nth_element(sorted.begin(), sorted.begin() + count_ / 2, sorted.begin() + count_);
  return sorted[static_cast<size_t>(count_ / 2)];
}

float FrameOverlay::Worst() const {
  // Slots fill from 0 upwards, so the first count_ entries are the valid ones both before and
  // after the ring wraps.
  return count_ == 0 ? 0 : *std::max_element(times_.begin(), times_.begin() + count_);
}

float FrameOverlay::AddText(UiDrawList& out, Vec2 at, float cell, Color color, std::string_view text) {
  float x = at.x;
  for (char c : text) {
    if (const Glyph* g = FindGlyph(c))
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (g->rows[row] & (4 >> col)) {
            const Vec2 p(x + col * cell, at.y + row * cell);
            out.AddRect(p, p + Vec2(cell), color);
          }
    // Three columns plus a gap, for unknown characters as well. The last gap counts in the
    // returned width: two characters at cell 2 give 16.
    x += 4 * cell;
  }
  return x - at.x;
}

void FrameOverlay::Build(UiDrawList& out, std::string_view detail) const {
  constexpr float kCell = 2.0f, kBarWidth = 2.0f, kGraphHeight = 60.0f, kScaleMs = 33.3f;
  const Vec2 origin(8.0f, 8.0f);
  char text[64];
  // Adding kHistory keeps the index from going negative: with next_ at 0 the latest time is in
  // slot 119.
  const float last = count_ ? times_[static_cast<size_t>((next_ - 1 + kHistory) % kHistory)] : 0.0f;
  std::snprintf(text, sizeof text, "%.1f MS  MED %.1f  MAX %.1f", static_cast<double>(last),
                static_cast<double>(Median()), static_cast<double>(Worst()));
  // Each character takes 8 pixels, so a line of more than 30 outgrows the 240-pixel graph and
  // widens the panel.
  const float textWidth = 4.0f * kCell * static_cast<float>(std::max(std::string_view(text).size(), detail.size()));
  const float width = std::max(kHistory * kBarWidth, textWidth) + 8.0f;
  out.AddRect(origin, origin + Vec2(width, kGraphHeight + 44.0f), {0.0f, 0.0f, 0.0f, 0.6f});

  // Oldest bar on the left; green within 60 Hz, amber within 30 Hz, red beyond.
  const Vec2 graph = origin + Vec2(4.0f, 4.0f);
  for (int k = 0; k < count_; ++k) {
    const int index = (next_ - count_ + k + kHistory) % kHistory;
    const float ms = times_[static_cast<size_t>(index)];
    const float h = std::min(ms / kScaleMs, 1.0f) * kGraphHeight;
    const Color c = ms <= 16.7f   ? Color{0.3f, 0.9f, 0.4f, 1}
                    : ms <= 33.3f ? Color{1, 0.75f, 0.2f, 1}
                                  : Color{1, 0.3f, 0.25f, 1};
    // Aligned right, so a part-filled history leaves its space on the left: with 3 frames the
    // first bar takes slot 117, 234 pixels in.
    const float x = graph.x + (kHistory - count_ + k) * kBarWidth;
    out.AddRect({x, graph.y + kGraphHeight - h}, {x + kBarWidth - 0.5f, graph.y + kGraphHeight}, c);
  }
  const float line = graph.y + kGraphHeight - 16.7f / kScaleMs * kGraphHeight;
  out.AddRect({graph.x, line}, {graph.x + kHistory * kBarWidth, line + 1.0f}, {1, 1, 1, 0.5f});

  AddText(out, {graph.x, graph.y + kGraphHeight + 6.0f}, kCell, {1, 1, 1, 1}, text);
  AddText(out, {graph.x, graph.y + kGraphHeight + 22.0f}, kCell, {0.8f, 0.8f, 0.8f, 1}, detail);
}

}  // namespace kage

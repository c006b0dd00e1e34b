/*
 * Bakes a TrueType font into one texture atlas with a metrics table, then decodes, wraps and
 * measures text from those metrics. Bake has to succeed first; it fills the glyphs, line metrics
 * and texture, and sets loaded_ last. Text enters as UTF-8, Decode turns it into code points,
 * Lines splits and wraps them, and Measure sizes the result.
 */
#include "engine/ui/ui_font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/ui/font_file_check.h"

namespace kage {

namespace {
constexpr int kWidth = 1024, kHeight = 512;
}  // namespace

// The font is built once, on the first call. A file that cannot be opened yields no bytes, so Bake
// fails and callers still get a font object, only unloaded.
UiFont& UiFont::Default() {
  static UiFont font = [] {
    const auto path = Assets::Root() / "fonts" / "DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    std::string error;
    UiFont f;
    if (!f.Bake({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, Assets::Label(path), error))
      Log::Warning("ui: {}; text is not drawn", error);
    return f;
  }();
  return font;
}

// Never returns null: after a failed Bake the font is unloaded and error says why.
std::unique_ptr<UiFont> UiFont::FromBytes(std::vector<unsigned char> data, const std::string& label,
                                          std::string& error) {
  std::unique_ptr<UiFont> font(new UiFont());
  font->Bake(std::move(data), label, error);
  return font;
}

// Every failing return comes before the first member is written, so a failed call leaves the font
// as it was.
bool UiFont::Bake(std::vector<unsigned char> data, const std::string& label, std::string& error) {
  if (data.empty()) return error = label + ": cannot be read", false;
  // stb_truetype reads wherever the file points: check the file first.
  if (std::string problem = FontFileProblem(data.data(), data.size(), kFirst, kCount, kWidth, kHeight, kBakeSize);
      !problem.empty())
    return error = label + ": damaged font: " + problem, false;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data.data(), 0)) return error = label + ": cannot be read as a font", false;
  std::vector<unsigned char> alpha(static_cast<size_t>(kWidth) * kHeight);
  std::vector<stbtt_bakedchar> baked(kCount);
  const int rows =
      stbtt_BakeFontBitmap(data.data(), 0, kBakeSize, alpha.data(), kWidth, kHeight, kFirst, kCount, baked.data());
  // Zero or less means that not all glyphs fitted. Baking goes on, and those left out keep their
  // zeroed entries with no size or advance.
  if (rows <= 0) Log::Warning("ui: the font atlas is too small; some letters are missing");
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  ascent_ = static_cast<float>(ascent) * scale;
  // descent is negative below the baseline, so subtracting it adds: 1900, -500 and gap 0 at scale
  // 0.02 give 48.
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;

  glyphs_.resize(kCount);
  for (uint32_t k = 0; k < kCount; ++k) {
    const stbtt_bakedchar& b = baked[k];
    UiGlyph& g = glyphs_[k];
    // Offsets from the pen position on the baseline, in pixels at kBakeSize, y down.
    g.min = {b.xoff, b.yoff};
    g.max = {b.xoff + static_cast<float>(b.x1 - b.x0), b.yoff + static_cast<float>(b.y1 - b.y0)};
    g.uvMin = {static_cast<float>(b.x0) / kWidth, static_cast<float>(b.y0) / kHeight};
    g.uvMax = {static_cast<float>(b.x1) / kWidth, static_cast<float>(b.y1) / kHeight};
    g.advance = b.xadvance;
  }
  missing_ = glyphs_['?' - kFirst];

  // White letters with coverage in alpha, so the quad colour tints them.
  texture_.id = kTextureId;
  texture_.width = kWidth;
  texture_.height = kHeight;
  texture_.rgba.assign(alpha.size() * 4, 255);
  for (size_t k = 0; k < alpha.size(); ++k) texture_.rgba[k * 4 + 3] = alpha[k];
  texture_.version = 1;
  loaded_ = true;
  return true;
}

const UiGlyph& UiFont::Glyph(char32_t c) const {
  if (!loaded_) return missing_;
  if (c < kFirst || c >= kFirst + kCount) return missing_;
  return glyphs_[c - kFirst];
}

float UiFont::Width(std::u32string_view line, float size) const {
  float w = 0.0f;
  for (char32_t c : line) w += Advance(c, size);
  return w;
}

// The lead byte says how many continuation bytes follow, each adding six bits: C3 A9 gives 3, then
// (3 << 6) | 0x29 = 0xE9.
std::u32string UiFont::Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    char32_t cp = c;
    if (c >= 0x80) {
      if ((c >> 5) == 6)
        extra = 1, cp = c & 0x1F;
      else if ((c >> 4) == 14)
        extra = 2, cp = c & 0x0F;
      else if ((c >> 3) == 30)
        extra = 3, cp = c & 0x07;
      else
        extra = 99;
    }
    // 99 marks a byte that cannot start a sequence; the second test stops a cut-off sequence from
    // reading past the end.
    bool ok = extra != 99 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + k]);
      ok = (n >> 6) == 2;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : U'?');
    // After a bad sequence only one byte is skipped, so decoding picks up again at the next valid
    // lead byte.
    i += ok ? extra + 1 : 1;
  }
  return out;
}

// An empty string gives one empty line, and a trailing newline adds one more. A maxWidth of zero
// or less turns wrapping off.
std::vector<std::u32string> UiFont::Lines(std::string_view utf8, float size, float maxWidth) const {
  const std::u32string text = Decode(utf8);
  std::vector<std::u32string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find(U'\n', start);
    std::u32string_view para(text.data() + start, (end == std::u32string::npos ? text.size() : end) - start);
    if (maxWidth <= 0.0f) {
      lines.emplace_back(para);
    } else {
      // Greedy word wrap; spaces at a break are dropped.
      std::u32string line;
      float width = 0.0f;
      size_t i = 0;
      while (i < para.size()) {
        size_t j = i;
        while (j < para.size() && para[j] != U' ') ++j;
        std::u32string_view word = para.substr(i, j - i);
        const float space = line.empty() ? 0.0f : Advance(U' ', size);
        const float ww = Width(word, size);
        // A width of 50, a space of 5 and a word of 30 make 85, which breaks at maxWidth 80.
        if (!line.empty() && width + space + ww > maxWidth) {
          lines.push_back(line);
          line.clear();
          width = 0.0f;
        }
        if (line.empty() && ww > maxWidth) {
          // Break an overlong word between letters.
          for (char32_t c : word) {
            const float a = Advance(c, size);
            // Each line takes at least one letter, even when maxWidth is narrower than it.
            if (!line.empty() && width + a > maxWidth) {
              lines.push_back(line);
              line.clear();
              width = 0.0f;
            }
            line.push_back(c);
            width += a;
          }
        } else {
          if (!line.empty()) {
            line.push_back(U' ');
            width += space;
          }
          line.append(word);
          width += ww;
        }
        // Skips the whole run of spaces, so several between words become one.
        i = j;
        while (i < para.size() && para[i] == U' ') ++i;
      }
      lines.push_back(line);
    }
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Empty text still measures one line high.
Vec2 UiFont::Measure(std::string_view utf8, float size, float maxWidth) const {
  const auto lines = Lines(utf8, size, maxWidth);
  float w = 0.0f;
  for (const auto& l : lines) w = std::max(w, Width(l, size));
  return {w, LineHeight(size) * static_cast<float>(lines.size())};
}

}  // namespace kage

/*
 * Checks the offsets, counts and outlines that stb_truetype would follow on faith, and stops at
 * the first problem by throwing. Run works inwards: the table directory, table lengths against the
 * glyph count, the character map, then each glyph that the wanted code points map to. The byte
 * readers check no bounds, so each read relies on an earlier check and the order of steps matters.
 * height_ and boxes_ keep the results for glyphs already walked, which composites consult.
 * FontFileProblem turns the exception into the returned text.
 */
#include "engine/ui/font_file_check.h"

#include <fmt/format.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kage {
namespace {

// A type of its own, so that FontFileProblem catches failed checks and lets other exceptions, such
// as running out of memory, pass.
struct Problem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Need(bool ok, const std::string& problem) {
  if (!ok) throw Problem(problem);
}

// A glyph's box in font units, as its header gives it.
struct Box {
  // The edges count as inside. empty stays true for a glyph without data, and CheckComposite then
  // skips its corners.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  bool Holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct Table {
  // Held in 64 bits so that adding two 32-bit values from the file cannot wrap past a bounds
  // check.
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Composites inside composites: fonts use two or three levels; stb_truetype
// recurses once per level.
constexpr int kMaxCompositeDepth = 8;
// Above kMaxCompositeDepth, so it cannot be mistaken for a finished glyph's height.
constexpr int kInProgress = 1000;  // a composite being checked: meeting it again is a loop

class FontCheck {
 public:
  FontCheck(const unsigned char* data, size_t size) : d_(data), n_(size) {}

  void Run(uint32_t first, uint32_t count, int width, int height, float pixelHeight) {
    Need(n_ >= 12, "too short for a font");
    const uint32_t version = U32(0);
    Need(version == 0x00010000u || version == 0x74727565u,
         "not a TrueType font (collections and CFF outlines are not supported)");
    tableCount_ = U16(4);
    // A 12-byte header and 16 bytes per table: ten tables need 172 bytes. Find reads the records
    // without further checks.
    Need(12 + 16 * uint64_t{tableCount_} <= n_, "the table directory runs past the end of the file");
    // The minimum lengths cover the fixed fields read below, such as the two bytes at 50 in head.
    // Tables passed 0 are measured later, against the glyph count or glyph by glyph.
    const Table head = Find("head", 54), hhea = Find("hhea", 36), maxp = Find("maxp", 6);
    const Table hmtx = Find("hmtx", 0), cmap = Find("cmap", 4);
    loca_ = Find("loca", 0);
    glyf_ = Find("glyf", 0);

    locLong_ = U16(head.offset + 50);
    Need(locLong_ <= 1, "head: unknown glyph location format");
    glyphCount_ = U16(maxp.offset + 4);
    Need(glyphCount_ > 0, "maxp: no glyphs");
    // One entry more than there are glyphs, because a glyph ends where the next begins: 100 glyphs
    // take 202 bytes in the short format, 404 in the long.
    Need(loca_.length >= (uint64_t{glyphCount_} + 1) * (locLong_ ? 4 : 2), "loca: shorter than the glyph count");

    const int ascent = S16(hhea.offset + 4), descent = S16(hhea.offset + 6);
    // stb_truetype divides by this difference to get the scale.
    Need(ascent - descent > 0, "hhea: the ascent lies below the descent");
    const uint32_t longMetrics = U16(hhea.offset + 34);
    Need(longMetrics >= 1 && longMetrics <= glyphCount_, "hhea: bad number of horizontal metrics");
    // Glyphs past the long metrics store only a 2-byte bearing: 3 long ones among 10 glyphs need
    // 12 + 14 = 26 bytes.
    Need(hmtx.length >= 4 * uint64_t{longMetrics} + 2 * uint64_t{glyphCount_ - longMetrics},
         "hmtx: shorter than the glyph count");

    // Must precede the glyph lookups below, which follow the offsets in this table.
    CheckCmap(cmap);

    stbtt_fontinfo info;
    Need(stbtt_InitFont(&info, d_, 0) != 0, "stb_truetype refuses the font");
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    height_.assign(glyphCount_, -1);
    boxes_.assign(glyphCount_, Box{});
    for (uint32_t c = first; c < first + count; ++c) {
      const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
      // An unmapped code point yields glyph 0, which is then checked like the others. The bound
      // also protects the indexing of height_ and boxes_.
      Need(glyph >= 0 && glyph < static_cast<int>(glyphCount_),
           fmt::format("cmap: U+{:04X} maps to glyph {} of {}", c, glyph, glyphCount_));
      CheckGlyph(static_cast<uint32_t>(glyph), 0);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
      // The comparison is strict: in an atlas 512 wide, a glyph of 509 pixels passes and one of
      // 510 fails.
      Need(x1 - x0 < width - 2 && y1 - y0 < height - 2, fmt::format("glyph {} is larger than the atlas", glyph));
    }
  }

 private:
  // Big-endian, without a bounds check: the caller must have shown that both bytes exist. Bytes 1
  // and 2 read as 258.
  uint32_t U16(uint64_t at) const { return uint32_t{d_[at]} << 8 | d_[at + 1]; }
  int S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) const { return U16(at) << 16 | U16(at + 2); }

  // The first entry with the tag, as stb_truetype picks it.
  Table Find(const char* tag, uint64_t minLength) const {
    for (uint32_t i = 0; i < tableCount_; ++i) {
      const uint64_t rec = 12 + 16 * uint64_t{i};
      if (d_[rec] != tag[0] || d_[rec + 1] != tag[1] || d_[rec + 2] != tag[2] || d_[rec + 3] != tag[3]) continue;
      const Table t{U32(rec + 8), U32(rec + 12)};
      // Offset 0 is refused because stb_truetype takes it to mean that the table is absent.
      Need(t.offset > 0 && t.offset + t.length <= n_, fmt::format("{}: the table lies outside the file", tag));
      Need(t.length >= minLength, fmt::format("{}: the table is too short", tag));
      return t;
    }
    throw Problem(fmt::format("no {} table", tag));
  }

  // The subtable stb_truetype will use: the last Unicode one.
  void CheckCmap(const Table& cmap) {
    const uint64_t records = U16(cmap.offset + 2);
    Need(4 + 8 * records <= cmap.length, "cmap: the encoding records run past the table");
    uint64_t sub = 0;
    for (uint64_t i = 0; i < records; ++i) {
      const uint64_t rec = cmap.offset + 4 + 8 * i;
      const uint32_t platform = U16(rec), encoding = U16(rec + 2);
      // No break here: a later match replaces an earlier one.
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) sub = U32(rec + 4);
    }
    Need(sub > 0, "cmap: no Unicode subtable");
    const uint64_t end = cmap.offset + cmap.length;
    // The record's offset counts from the start of cmap; from here on sub is a position in the
    // file.
    sub += cmap.offset;
    auto fits = [&](uint64_t from, uint64_t bytes, const char* what) {
      Need(from + bytes <= end, fmt::format("cmap: the {} run past the table", what));
    };
    // Each format is checked in two steps: first the header that holds the size, then the data
    // that size promises.
    fits(sub, 2, "subtable");
    const uint32_t format = U16(sub);
    if (format == 0) {
      fits(sub, 6, "subtable");
      fits(sub, U16(sub + 2), "byte codes");
    } else if (format == 6) {
      fits(sub, 10, "subtable");
      fits(sub + 10, 2 * uint64_t{U16(sub + 8)}, "glyph codes");
    } else if (format == 12 || format == 13) {
      fits(sub, 16, "subtable");
      fits(sub + 16, 12 * uint64_t{U32(sub + 12)}, "groups");
    } else if (format == 4) {
      CheckSegments(sub, end);
    } else {
      throw Problem(fmt::format("cmap: format {} is not supported", format));
    }
  }

  // Format 4: the binary search steps by searchRange and rangeShift, so they
  // must stay inside the segments, and each glyph range inside the table.
  void CheckSegments(uint64_t sub, uint64_t end) {
    Need(sub + 14 <= end, "cmap: the subtable runs past the table");
    // The file stores these doubled, as byte counts, hence the halving.
    const uint64_t segments = U16(sub + 6) >> 1, range = U16(sub + 8) >> 1, shift = U16(sub + 12) >> 1;
    // A 14-byte header, four 2-byte arrays and 2 bytes of padding after the first: 8 segments end
    // at byte 80.
    Need(segments > 0 && sub + 16 + 8 * segments <= end, "cmap: the segments run past the table");
    Need(range + shift <= segments, "cmap: the search range does not match the segments");
    for (uint64_t i = 0; i < segments; ++i) {
      const uint32_t last = U16(sub + 14 + 2 * i), start = U16(sub + 16 + 2 * segments + 2 * i);
      const uint64_t rangeAt = sub + 16 + 6 * segments + 2 * i;
      const uint32_t rangeOffset = U16(rangeAt);
      // A zero offset means the glyph is computed without reading the glyph array, and a reversed
      // range covers no character.
      if (rangeOffset == 0 || start > last) continue;
      // The offset counts from the position of its own field. Characters 65 to 90 need 2 * 25 + 2
      // = 52 bytes there.
      Need(rangeAt + rangeOffset + 2 * uint64_t{last - start} + 2 <= end,
           fmt::format("cmap: the glyphs of segment {} run past the table", i));
    }
  }

  // Returns how many composite levels lie below the glyph.
  int CheckGlyph(uint32_t glyph, int depth) {
    // Tested before the cached height, since kInProgress would also pass as one.
    Need(height_[glyph] != kInProgress, fmt::format("glyf: glyph {}: composites loop", glyph));
    Need(depth <= kMaxCompositeDepth, fmt::format("glyf: glyph {}: composites nest too deep", glyph));
    if (height_[glyph] >= 0) {
      // A glyph checked at a shallow depth may be too deep here: height 3 met at depth 6 makes 9,
      // over the limit of 8.
      Need(depth + height_[glyph] <= kMaxCompositeDepth,
           fmt::format("glyf: glyph {}: composites nest too deep", glyph));
      return height_[glyph];
    }
    const uint64_t a = Location(glyph), b = Location(glyph + 1);
    const std::string where = fmt::format("glyf: glyph {}", glyph);
    if (a == b) return height_[glyph] = 0;  // empty, as a space is
    Need(a < b && b <= glyf_.length, where + ": lies outside the table");
    const uint64_t g = glyf_.offset + a, len = b - a;
    Need(len >= 10, where + ": too short");
    const Box box{S16(g + 2), S16(g + 4), S16(g + 6), S16(g + 8), false};
    Need(box.x0 <= box.x1 && box.y0 <= box.y1, where + ": bad bounding box");
    boxes_[glyph] = box;
    const int contours = S16(g);
    int below = 0;
    if (contours > 0) {
      CheckOutline(g, len, contours, box, where);
    } else if (contours < 0) {
      // Set only around the descent into components; the return below replaces it with the real
      // height.
      height_[glyph] = kInProgress;
      below = CheckComposite(g, len, depth, box, where);
    }
    return height_[glyph] = below;
  }

  uint64_t Location(uint32_t index) const {
    const uint64_t at = loca_.offset + index * (locLong_ ? 4u : 2u);
    // Short entries are stored halved, so 150 stands for byte 300.
    return locLong_ ? uint64_t{U32(at)} : 2 * uint64_t{U16(at)};
  }

  // The rasterizer trusts the box: a point outside it trips its assertions.
  void CheckOutline(uint64_t g, uint64_t len, int contours, const Box& box, const std::string& where) {
    // The glyph header, 2 bytes per contour and the instruction count: two contours put p at 16.
    uint64_t p = 10 + 2 * uint64_t(contours) + 2;
    Need(p <= len, where + ": the contour ends run past the glyph");
    std::vector<uint32_t> ends(static_cast<size_t>(contours));
    for (int c = 0; c < contours; ++c) {
      ends[c] = U16(g + 10 + 2 * c);
      // Strictly rising ends mean that no contour is empty and that the last end plus one is the
      // number of points.
      Need(c == 0 || ends[c] > ends[c - 1], where + ": contour ends out of order");
    }
    const uint64_t points = uint64_t{ends.back()} + 1;
    // This may carry p past the glyph. There is at least one point, so the first flag check
    // catches it.
    p += U16(g + 10 + 2 * uint64_t(contours));  // hinting instructions
    std::vector<uint8_t> flags;
    flags.reserve(points);
    while (flags.size() < points) {
      Need(p < len, where + ": the point flags run past the glyph");
      const uint8_t f = d_[g + p++];
      size_t repeat = 1;
      // The byte after such a flag counts extra copies: 3 there covers four points. Copies beyond
      // the last point are dropped.
      if (f & 8) {
        Need(p < len, where + ": the point flags run past the glyph");
        repeat += d_[g + p++];
      }
      for (size_t k = 0; k < repeat && flags.size() < points; ++k) flags.push_back(f);
    }
    uint64_t size = 0;
    // Per axis a delta takes one byte, none when repeated, or two. Summing them first lets Delta
    // read without checks.
    for (uint8_t f : flags) size += ((f & 2) ? 1 : (f & 16) ? 0 : 2) + ((f & 4) ? 1 : (f & 32) ? 0 : 2);
    Need(p + size <= len, where + ": the coordinates run past the glyph");
    // Decoded as stb_truetype does: deltas summed, each point kept as 16 bits.
    std::vector<int16_t> xs(points);
    // All x deltas come before the y deltas, so the xs are kept until their ys are known.
    int sum = 0;
    for (size_t i = 0; i < points; ++i) sum += Delta(g, p, flags[i], 2, 16), xs[i] = static_cast<int16_t>(sum);
    sum = 0;
    for (size_t i = 0; i < points; ++i) {
      sum += Delta(g, p, flags[i], 4, 32);
      Need(box.Holds(xs[i], static_cast<int16_t>(sum)), where + ": a point lies outside the glyph's box");
    }
    // stb_truetype looks one point ahead of a contour that starts off the curve.
    for (int c = 0; c < contours; ++c) {
      const uint32_t start = c == 0 ? 0 : ends[c - 1] + 1;
      Need((flags[start] & 1) || start < ends[c], where + ": a contour of one control point");
    }
  }

  // One coordinate delta at p: a byte (short flag) with its sign in the same
  // flag, nothing (repeat the last), or a signed word.
  int Delta(uint64_t g, uint64_t& p, uint8_t flags, uint8_t shortFlag, uint8_t sameFlag) const {
    if (flags & shortFlag) {
      const int d = d_[g + p++];
      return (flags & sameFlag) ? d : -d;
    }
    if (flags & sameFlag) return 0;
    const int d = S16(g + p);
    p += 2;
    return d;
  }

  // Each component's box, placed as stb_truetype places it, stays inside the composite's box.
  int CheckComposite(uint64_t g, uint64_t len, int depth, const Box& box, const std::string& where) {
    uint64_t p = 10;
    int below = 0;
    for (bool more = true; more;) {
      Need(p + 4 <= len, where + ": the components run past the glyph");
      const uint32_t flags = U16(g + p), part = U16(g + p + 2);
      p += 4;
      Need(flags & 2, where + ": components placed by point numbers are not supported");
      // Offsets take 4 or 2 bytes, and a scale adds 2, 4 or 8: word offsets with a single scale
      // make 6.
      const uint64_t placement = ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0);
      Need(p + placement <= len, where + ": the components run past the glyph");
      // The first four entries are the 2x2 matrix, identity unless a scale follows; the last two
      // are the offset.
      float m[6] = {1, 0, 0, 1, 0, 0};
      m[4] = (flags & 1) ? S16(g + p) : static_cast<int8_t>(d_[g + p]);
      m[5] = (flags & 1) ? S16(g + p + 2) : static_cast<int8_t>(d_[g + p + 1]);
      p += (flags & 1) ? 4 : 2;
      auto scale = [&] {
        // Fixed point with 14 fraction bits: 8192 is 0.5.
        const float v = S16(g + p) / 16384.0f;
        p += 2;
        return v;
      };
      if (flags & 8) {
        m[0] = m[3] = scale();
      } else if (flags & 64) {
        m[0] = scale();
        m[3] = scale();
      } else if (flags & 128) {
        for (int k = 0; k < 4; ++k) m[k] = scale();
      }
      // Must come before CheckGlyph, which indexes by glyph without a check.
      Need(part < glyphCount_, where + fmt::format(": component glyph {} of {}", part, glyphCount_));
      below = std::max(below, 1 + CheckGlyph(part, depth + 1));
      const Box& b = boxes_[part];
      // The row lengths scale the offset as well: at scale 0.5, x 100 with offset 40 lands at 0.5
      // * (50 + 40) = 45.
      const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
      // Four corners are enough: the mapping is affine, so the rest of the box lands between them.
      for (const auto& [x, y] : {std::pair{b.x0, b.y0}, {b.x0, b.y1}, {b.x1, b.y0}, {b.x1, b.y1}})
        Need(b.empty || box.Holds(sx * (m[0] * x + m[2] * y + m[4]), sy * (m[1] * x + m[3] * y + m[5])),
             where + fmt::format(": component glyph {} lies outside the glyph's box", part));
      more = flags & 32;
    }
    return below;
  }

  // Borrowed: the caller's bytes must outlive the check.
  const unsigned char* d_;
  size_t n_;
  uint32_t tableCount_ = 0;
  uint32_t glyphCount_ = 0;
  uint32_t locLong_ = 0;
  Table loca_, glyf_;
  std::vector<int> height_;  // composite levels below each checked glyph; -1 unchecked
  std::vector<Box> boxes_;
};

}  // namespace

std::string FontFileProblem(const unsigned char* data, size_t size, uint32_t first, uint32_t count, int width,
                            int height, float pixelHeight) {
  try {
    FontCheck(data, size).Run(first, count, width, height, pixelHeight);
  } catch (const Problem& e) {
    return e.what();
  }
  return {};
}

}  // namespace kage

// Damaged font files: each damage stb_truetype would follow out of the file
// (or round in a loop) is refused with a reason, and the font stays unloaded.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/ui_font.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using Bytes = std::vector<unsigned char>;

// Reads the whole font into a fresh buffer on every call, so a case can damage its copy without
// touching the next one. A file that cannot be opened gives an empty buffer.
Bytes ShippedFont() {
  std::ifstream in(test::TestWorld::SourceDir() + "/assets/fonts/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// TrueType numbers are big-endian: bytes 01 02 read as 0x0102. There is no range check here, so
// both bytes must lie inside the buffer.
uint32_t Get16(const Bytes& f, size_t at) { return uint32_t{f[at]} << 8 | f[at + 1]; }
uint32_t Get32(const Bytes& f, size_t at) { return Get16(f, at) << 16 | Get16(f, at + 2); }
// Keeps the low 16 bits of v and drops the rest.
void Put16(Bytes& f, size_t at, uint32_t v) {
  f[at] = static_cast<unsigned char>(v >> 8);
  f[at + 1] = static_cast<unsigned char>(v);
}
void Put32(Bytes& f, size_t at, uint32_t v) {
  Put16(f, at, v >> 16);
  Put16(f, at + 2, v & 0xFFFF);
}

// Position of the table's directory record.
size_t Record(const Bytes& f, const char* tag) {
  // The table count sits at byte 4 and the 16-byte records start at byte 12, so record 2 is at 12
  // + 16 * 2 = 44. Within a record the tag comes first, the table's offset at +8 and its length at
  // +12.
  for (size_t i = 0; i < Get16(f, 4); ++i)
    if (std::equal(tag, tag + 4, f.begin() + 12 + 16 * i)) return 12 + 16 * i;
  ADD_FAILURE() << "no table " << tag;
  return 0;
}
// The offset counts from the start of the file, so the result indexes the buffer directly.
size_t Table(const Bytes& f, const char* tag) { return Get32(f, Record(f, tag) + 8); }

// Calls visit(record, subtable) with the positions of each cmap encoding record and its subtable.
void EachSubtable(const Bytes& f, const std::function<void(size_t, size_t)>& visit) {
  const size_t cmap = Table(f, "cmap");
  // The record count is at cmap + 2 and the 8-byte records follow from cmap + 4. Each holds its
  // subtable's offset at +4, counted from the start of cmap and not of the file.
  for (size_t i = 0; i < Get16(f, cmap + 2); ++i) {
    const size_t record = cmap + 4 + 8 * i;
    visit(record, cmap + Get32(f, record + 4));
  }
}

// Needs a font that is still intact, because stb_truetype follows the offsets it finds. Cases
// therefore look glyphs up before they write their damage.
int GlyphOf(const Bytes& f, char32_t c) {
  stbtt_fontinfo info;
  EXPECT_TRUE(stbtt_InitFont(&info, f.data(), 0));
  return stbtt_FindGlyphIndex(&info, static_cast<int>(c));
}

// Where the glyph's loca entry sits and where its outline starts.
size_t LocaEntry(const Bytes& f, int glyph) { return Table(f, "loca") + 4 * static_cast<size_t>(glyph); }
// LocaEntry steps by four bytes, which fits the long location format alone; the expectation
// reports a shipped font that uses the short one.
size_t Outline(const Bytes& f, char32_t c) {
  EXPECT_EQ(Get16(f, Table(f, "head") + 50), 1u) << "the shipped font has long glyph locations";
  return Table(f, "glyf") + Get32(f, LocaEntry(f, GlyphOf(f, c)));
}

TEST(UiFontFile, ShippedFontBakes) {
  std::string error;
  auto font = UiFont::FromBytes(ShippedFont(), "DejaVuSans.ttf", error);
  EXPECT_TRUE(font->loaded()) << error;
  EXPECT_EQ(error, "");
  EXPECT_GT(font->Measure("Kage", 20).x, 20.0f);
}

TEST(UiFontFile, DamagedFontsAreRefusedWithTheReason) {
  struct Case {
    const char* damage;
    std::function<void(Bytes&)> apply;
    const char* mentions;
  };
  const Case cases[] = {
      {"empty file", [](Bytes& f) { f.clear(); }, "cannot be read"},
      {"cut in half", [](Bytes& f) { f.resize(f.size() / 2); }, "lies outside the file"},
      {"not a font", [](Bytes& f) { Put32(f, 0, 0x74746366); }, "not a TrueType font"},
      {"table count past the file", [](Bytes& f) { Put16(f, 4, 0xFFFF); }, "table directory"},
      {"cmap beyond the end", [](Bytes& f) { Put32(f, Record(f, "cmap") + 8, static_cast<uint32_t>(f.size())); },
       "cmap: the table lies outside"},
      {"glyf longer than the file", [](Bytes& f) { Put32(f, Record(f, "glyf") + 12, 0xFFFFFFF0u); },
       "glyf: the table lies outside"},
      {"no head table", [](Bytes& f) { f[Record(f, "head")] = 'x'; }, "no head table"},
      {"unknown location format", [](Bytes& f) { Put16(f, Table(f, "head") + 50, 7); }, "head"},
      {"more glyphs than locations", [](Bytes& f) { Put16(f, Table(f, "maxp") + 4, 0xFFFF); }, "loca"},
      {"no horizontal metrics", [](Bytes& f) { Put16(f, Table(f, "hhea") + 34, 0); }, "hhea"},
      {"ascent below descent", [](Bytes& f) { Put16(f, Table(f, "hhea") + 4, 0x8000); }, "hhea: the ascent"},
      {"cmap search range past the segments",
       [](Bytes& f) {
         EachSubtable(f, [&](size_t record, size_t sub) {
           if (Get16(f, sub) == 12) Put16(f, record, 1);  // a Mac table, so the BMP one is read
           // In a format 4 subtable the search range is the 16-bit value at +8.
           if (Get16(f, sub) == 4) Put16(f, sub + 8, 0xFFFE);
         });
       },
       "search range"},
      {"cmap groups past the table",
       [](Bytes& f) {
         EachSubtable(f, [&](size_t, size_t sub) {
           // In a format 12 subtable the group count is the 32-bit value at +12.
           if (Get16(f, sub) == 12) Put32(f, sub + 12, 0x0FFFFFFF);
         });
       },
       "cmap: the groups run past the table"},
      {"outline of A past the glyf table", [](Bytes& f) { Put32(f, LocaEntry(f, GlyphOf(f, U'A') + 1), 0x7FFFFFFF); },
       "lies outside the table"},
      {"instructions of A past its outline",
       [](Bytes& f) {
         // A simple outline has a 10-byte header, then two bytes per contour end, then the
         // instruction length. With two contours that length is at g + 14.
         const size_t g = Outline(f, U'A');
         Put16(f, g + 10 + 2 * Get16(f, g), 0xFFFF);
       },
       "run past the glyph"},
      {"a point of A outside its box",
       [](Bytes& f) {
         // The header holds the contour count at +0, then xMin, yMin, xMax and yMax at +2, +4, +6
         // and +8. Equal xMin and xMax leave a box with no width.
         const size_t g = Outline(f, U'A');
         Put16(f, g + 6, Get16(f, g + 2));  // xMax = xMin
       },
       "a point lies outside the glyph's box"},
      {"the e of \u00e9 outside its box",
       [](Bytes& f) {
         // The outline here is the accented glyph's own, so its box shrinks while the plain e it
         // refers to keeps a correct one.
         const size_t g = Outline(f, U'\u00e9');
         Put16(f, g + 8, Get16(f, g + 4));  // yMax = yMin
       },
       "lies outside the glyph's box"},
      {"contour ends of O out of order", [](Bytes& f) { Put16(f, Outline(f, U'O') + 10, 0xFFFF); }, "out of order"},
      {"composite \u00e9 built on itself",
       [](Bytes& f) {
         const size_t g = Outline(f, U'\u00e9');
         // A negative contour count marks a composite. Its first component starts at g + 10 with
         // flags, so the component's glyph number is at g + 12; in a simple glyph the same write
         // would hit other data.
         ASSERT_LT(static_cast<int16_t>(Get16(f, g)), 0) << "the shipped \u00e9 is a composite";
         Put16(f, g + 12, static_cast<uint32_t>(GlyphOf(f, U'\u00e9')));
       },
       "loop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes font = ShippedFont();
    c.apply(font);
    std::string error;
    // A refused font still comes back as an object, which is why it can be asked for loaded() and
    // Measure below.
    auto damaged = UiFont::FromBytes(std::move(font), "fonts/Damaged.ttf", error);
    EXPECT_FALSE(damaged->loaded());
    // rfind with position 0 can match at the very start alone, so this checks that the message
    // begins with the font's name.
    EXPECT_EQ(error.rfind("fonts/Damaged.ttf: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // Text without a font measures nothing and draws nothing, and nothing breaks.
    EXPECT_EQ(damaged->Measure("Kage", 20).x, 0.0f);
  }
}

}  // namespace
}  // namespace kage

#pragma once
// stb_truetype trusts every offset in a font file. Before a font reaches it,
// this walks what the atlas bake reads (table directory, head, hhea, maxp,
// hmtx, loca, cmap, and the glyf outlines of the baked letters, composites
// included) and says what is wrong, so a damaged file costs the text, not the
// game.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kage {

// Empty when a plain TrueType font can be baked for code points
// first..first+count-1 into a width x height atlas; otherwise the problem.
std::string FontFileProblem(const unsigned char* data, size_t size, uint32_t first, uint32_t count, int width,
                            int height, float pixelHeight);

}  // namespace kage

#pragma once
// Parsing of JSON text that may come from anywhere: a damaged asset, a
// hand-edited file, an automation request. Nesting is bounded before the
// parser sees the text, so the loaders that walk the tree recursively cannot
// run out of stack.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace kage {

// Deeper than any file we write (a scene 40 objects deep is about 85 levels).
inline constexpr int kMaxJsonDepth = 128;

// Empty when every bracket of `text` lies within `maxDepth` levels; otherwise
// what is wrong (with the line, in a text of several). Strings and comments
// are skipped.
std::string JsonDepthProblem(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses `text` (comments allowed). Throws std::runtime_error whose message
// starts with `label`: syntax errors, numbers beyond a double and nesting
// deeper than kMaxJsonDepth.
nlohmann::json ParseJsonText(std::string_view text, const std::string& label);

}  // namespace kage

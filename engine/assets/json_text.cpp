/*
 * Turns JSON text into a tree in two passes: a linear scan that limits bracket nesting, then the
 * real parser with comments enabled. Both kinds of failure leave ParseJsonText as a runtime_error
 * prefixed with the caller's label.
 */
#include "engine/assets/json_text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kage {

std::string JsonDepthProblem(std::string_view text, int maxDepth) {
  int depth = 0, line = 1;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '"') {
      // Brackets inside strings do not count. A backslash skips the character after it, so an
      // escaped quote does not end the string.
      for (++i; i < n && text[i] != '"'; ++i) {
        if (text[i] == '\\')
          ++i;
        else if (text[i] == '\n')
          ++line;
      }
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i + 1 < n && text[i + 1] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      // Stops on the '*' of the closing pair; the ++i below moves to the '/', and the outer loop
      // steps past it.
      for (i += 2; i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'); ++i)
        if (text[i] == '\n') ++line;
      ++i;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[" passes and the third '[' of "[[[" is reported.
      if (++depth > maxDepth) {
        const bool lines = text.find('\n') != std::string_view::npos;
        return fmt::format("nested deeper than {} levels", maxDepth) + (lines ? fmt::format(" (line {})", line) : "");
      }
    } else if (c == ']' || c == '}') {
      --depth;  // unbalanced brackets are the parser's to report
    }
  }
  return {};
}

nlohmann::json ParseJsonText(std::string_view text, const std::string& label) {
  if (std::string problem = JsonDepthProblem(text); !problem.empty()) throw std::runtime_error(label + ": " + problem);
  try {
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors and numbers too large for a double ("1e400") alike.
    throw std::runtime_error(label + ": " + e.what());
  }
}

}  // namespace kage

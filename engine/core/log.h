#pragma once
// Diagnostic log: spdlog to standard error, plus an in-memory trace that
// tests and the automation driver read.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kage {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  int64_t frame = 0;
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);

  template <typename... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }
  template <typename... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
  }

  // Lines written since the last call; the trace is then emptied.
  static std::vector<LogLine> TakeTrace();
  // Every line still held, without emptying.
  static std::vector<LogLine> PeekTrace();
  static void ClearTrace();
  // Quiet mode keeps the trace but prints only warnings and errors.
  static void SetQuiet(bool quiet);
  static const char* LevelName(LogLevel level);
};

}  // namespace kage

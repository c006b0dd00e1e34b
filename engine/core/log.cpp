/*
 * Sends each line to a spdlog logger on standard error and appends it to a trace in memory. The
 * level filter affects printing only, so debug lines reach the trace without being printed. Both
 * parts live in one state made on first use; its mutex guards the trace, while the logger does its
 * own locking.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

#include "engine/core/time.h"

namespace kage {
namespace {

// The trace is bounded so a long run that nobody reads does not grow forever.
constexpr size_t kTraceLimit = 20000;

struct LogState {
  std::mutex mutex;
  std::vector<LogLine> trace;
  std::shared_ptr<spdlog::logger> logger;
  LogState() {
    // Standard output belongs to the automation driver; the log goes to standard error.
    logger = spdlog::stderr_color_mt("kage");
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::info);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  switch (level) {
    // The text is an argument, not the format, so braces in a message are printed as they are.
    case LogLevel::Debug: s.logger->debug("{}", text); break;
    case LogLevel::Info: s.logger->info("{}", text); break;
    case LogLevel::Warning: s.logger->warn("{}", text); break;
    case LogLevel::Error: s.logger->error("{}", text); break;
  }
  std::lock_guard lock(s.mutex);
  // Dropping half at once keeps the costly shift rare: at 20000 lines the oldest 10000 go, and the
  // new line becomes number 10001.
  if (s.trace.size() >= kTraceLimit) s.trace.erase(s.trace.begin(), s.trace.begin() + kTraceLimit / 2);
  s.trace.push_back({Time::frameCount, level, std::string(text)});
}

std::vector<LogLine> Log::TakeTrace() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<LogLine> out;
  // Swapping hands the lines over without copying them under the lock.
  out.swap(s.trace);
  return out;
}

std::vector<LogLine> Log::PeekTrace() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.trace;
}

void Log::ClearTrace() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.trace.clear();
}

void Log::SetQuiet(bool quiet) {
  State().logger->set_level(quiet ? spdlog::level::warn : spdlog::level::info);
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enum.
  return "info";
}

}  // namespace kage

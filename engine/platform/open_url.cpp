/*
 * Checks a web address and hands it to xdg-open in a separate process. The result speaks only of
 * the check: it is true for an accepted address even when the run is headless or the launch fails.
 * Started children are remembered and reaped on later calls.
 */
#include "engine/platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/runtime.h"

extern char** environ;

namespace kage {
namespace {

bool IsWebAddress(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool https = lower.starts_with("https://");
  const bool http = lower.starts_with("http://");
  if (!https && !http) return false;
  if (url.size() <= (https ? 8u : 7u)) return false;
  // Control characters and spaces have no place in an address we hand on.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

bool OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) {
    Log::Warning("OpenUrl: refused \"{}\" (only http or https addresses)", url);
    return false;
  }
  const Runtime* runtime = Runtime::Current();
  if (!runtime || runtime->options().headless) return true;

  // Reap earlier launches that have exited, without blocking the frame.
  static std::vector<pid_t> launched;
  // waitpid gives 0 while the child still runs; its pid or -1 means there is nothing left to wait
  // for.
  std::erase_if(launched, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  std::string program = "xdg-open";
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); err != 0) {
    Log::Warning("OpenUrl: could not start xdg-open (error {})", err);
  } else {
    launched.push_back(pid);
  }
  return true;
}

}  // namespace kage

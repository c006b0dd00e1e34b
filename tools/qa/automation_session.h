#pragma once
// One kage process under --automation with pipes on its standard input and
// output: requests go in one per line, answers come back one per line.
#include <sys/types.h>

#include <string>
#include <vector>

namespace kage::qa {

class AutomationSession {
 public:
  // Starts the binary with these arguments; stderr goes to /dev/null.
  AutomationSession(const std::string& binary, const std::vector<std::string>& args);
  ~AutomationSession();
  AutomationSession(const AutomationSession&) = delete;
  AutomationSession& operator=(const AutomationSession&) = delete;

  bool started() const { return pid_ > 0; }

  // Sends one request and reads its one-line answer ("" when the process gave none).
  std::string Ask(const std::string& request);
  // Every request sent so far, in order: replayed into a rendering process
  // it shows where a headless run stood.
  const std::vector<std::string>& sent() const { return sent_; }
  // Closes stdin and waits; the exit status, or -1.
  int Finish();
  // Whatever is left on stdout after the process ended.
  std::string Rest();

 private:
  std::string ReadLine();

  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  bool waited_ = false;
  std::string buffer_;
  std::vector<std::string> sent_;
};

}  // namespace kage::qa

// kage_qa: plays one level of the real game by input only and says whether
// it won. Deterministic for a seed; exit 0 when the level completed.
//
//   kage_qa --kage build/release/app/kage --level 0 [--seed 1] [--out DIR] [--demo FILE]
//   kage_qa --kage ... --challenge 1     (wins story level 4, then its challenge)
//
// The final level (--level 9) is played after winning story level 8.
// --demo writes a won run as a demo script the game plays (assets/demo/).
// --render plays offscreen and leaves the told moments' screenshots in --out.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/qa/qa_run.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "kage_qa: %s\nusage: kage_qa --kage BINARY --level N [--challenge D] [--seed S] [--out DIR] [--demo FILE] [--render]\n",
               why);
  return 2;
}

bool ParseInt(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end && *end == '\0' && end != text && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  kage::qa::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--render") {
      options.render = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("a flag without its value");
    const char* value = argv[++i];
    long n = 0;
    if (flag == "--kage") {
      options.kage = value;
    } else if (flag == "--level") {
      if (!ParseInt(value, 0, 9, n)) return Usage("--level takes 0 to 9");
      options.level = static_cast<int>(n);
    } else if (flag == "--challenge") {
      if (!ParseInt(value, 0, 2, n)) return Usage("--challenge takes 0 to 2");
      options.challenge = static_cast<int>(n);
    } else if (flag == "--seed") {
      if (!ParseInt(value, 0, 0xffffffffL, n)) return Usage("--seed takes 0 to 4294967295");
      options.seed = static_cast<unsigned>(n);
    } else if (flag == "--out") {
      options.out = value;
    } else if (flag == "--demo") {
      options.demo = value;
    } else {
      return Usage("unknown flag");
    }
  }
  if (options.kage.empty()) return Usage("--kage is needed");
  kage::qa::QaRun run(options);
  return run.Play();
}

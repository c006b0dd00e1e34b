#include "app/play_demo.h"

#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "engine/automation/demo_runner.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// Where the demo leaves its pictures: a new folder in the current one, or in
// the data folder when the current one cannot be written.
fs::path DemoFolder(const fs::path& dataDir) {
  std::string error;
  fs::path folder = DemoRunner::MakeFreshFolder(fs::current_path(), "kage-demo", error);
  if (!folder.empty()) return folder;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  std::string second;
  folder = DemoRunner::MakeFreshFolder(dataDir, "kage-demo", second);
  if (folder.empty()) std::cerr << "kage: " << error << "; " << second << "\n";
  return folder;
}

}  // namespace

int PlayDemo(Runtime& rt, Window* window, const fs::path& script, const fs::path& dataDir) {
  std::ifstream in(script);
  if (!in) {
    std::cerr << "kage: cannot read " << script.string() << "\n";
    return 2;
  }
  // The story lines are the output; only warnings and errors break in.
  Log::SetQuiet(true);
  DemoRunner demo(rt, std::cout);
  if (window) {
    const fs::path folder = DemoFolder(dataDir);
    std::string error;
    if (!folder.empty() && demo.Record(*window, folder, error)) {
      std::cout << "The demo, offscreen at " << window->width() << "x" << window->height() << ":\n";
    } else {
      if (!error.empty()) std::cerr << "kage: " << error << "\n";
      std::cout << "Nowhere to write the pictures: the demo plays unrecorded.\n";
    }
  }
  const bool played = demo.Play(in);
  return demo.Finish() && played ? 0 : 1;
}

}  // namespace kage

#pragma once
// The demo as the command line plays it: the story in plain lines on standard
// output and, when rendering, screenshots and a video in a new folder named
// on the last line.
#include <filesystem>

namespace kage {

class Runtime;
class Window;

// window null: headless, lines only. The folder goes in the current folder,
// else under dataDir. The exit status: 0 when every step went through.
int PlayDemo(Runtime& runtime, Window* window, const std::filesystem::path& script,
             const std::filesystem::path& dataDir);

}  // namespace kage

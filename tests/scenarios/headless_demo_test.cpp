// The demo a plain `kage --headless` plays: quiet and quick, it tells the
// story of level 0 into level 1 in plain lines, prints no automation answers
// and leaves the player's progress alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/automation_session.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HeadlessDemo, TellsTheFirstLevelInPlainLinesOnThrowawayProgress) {
  test::ScratchDir home("demo_home");
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  test::AutomationSession demo({"--headless"});
  ASSERT_TRUE(demo.started());
  const int status = demo.Finish();
  const std::vector<std::string> lines = Lines(demo.Rest());
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(status, 0);

  // The steps a player would see, in order (levels numbered from 1, as the menu does).
  const std::vector<std::string> story = {
      "main menu",
      "play: the level selection",
      "level 1 loading",
      "objective shown: Kill the gate keepers",
      "playing",
      "the gate keepers come at him",
      "GateKeeper_West is down by the shurikens",
      "in the ring",
      "level complete",
      "next level: level 2 loading",
      "level 2, objective shown: Kill the captain guards",
      "end of the demo",
  };
  size_t next = 0;
  for (const std::string& line : lines) {
    EXPECT_FALSE(!line.empty() && line.front() == '{') << "an automation answer: " << line;
    if (next < story.size() && line.rfind(story[next], 0) == 0) ++next;
  }
  EXPECT_EQ(next, story.size()) << "missing or out of order: \"" << (next < story.size() ? story[next] : "") << "\"";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "No screenshots or video were written.");
  EXPECT_TRUE(fs::is_empty(home.path())) << "the demo wrote into the player's data folder";
}

}  // namespace
}  // namespace kage

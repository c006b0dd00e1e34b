// The headless demo a plain `kage --headless` plays: every request of its
// script must still be answered ok, and it must leave the player's progress alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "fixtures/automation_session.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

TEST(HeadlessDemo, PlaysLevelZeroIntoTheNextLevelOnThrowawayProgress) {
  const fs::path home = fs::temp_directory_path() / ("kage_demo_home_" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  test::AutomationSession demo({"--headless"});
  ASSERT_TRUE(demo.started());
  EXPECT_EQ(demo.Finish(), 0);
  std::istringstream out(demo.Rest());
  int answers = 0;
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("{", 0) != 0) continue;
    ++answers;
    EXPECT_NE(line.find("\"ok\":true"), std::string::npos) << line;
  }
  EXPECT_GT(answers, 10);
  EXPECT_TRUE(fs::is_empty(home)) << "the demo wrote into the player's data folder";
  unsetenv("XDG_DATA_HOME");
  fs::remove_all(home);
}

}  // namespace
}  // namespace kage

// Bad command lines through the real binary: each is refused before anything
// starts, with a message naming the flag and the value, and leaves every data
// folder (the given one and the player's own) untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/kage_run.h"
#include "fixtures/scratch_dir.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// Nothing in it, or not there at all.
bool Untouched(const fs::path& dir) { return !fs::exists(dir) || fs::is_empty(dir); }

// Each test gets its own scratch directory, and Run and ExpectNothingWritten work as a pair on
// three subfolders of it: the first wipes them before starting the binary, the second looks at
// what the binary left there.
class CommandLine : public ::testing::Test {
 protected:
  // Every run's home and XDG folders are scratch ones: the player's own progress lives there.
  test::KageRun Run(std::vector<std::string> args, bool withDataDir = true) {
    // Wiped before each run, so files left by one case can't fail the next. They are not created
    // again, which is why a missing folder counts as untouched.
    for (const char* sub : {"data", "home", "xdg"}) fs::remove_all(dir_.path() / sub);
    if (withDataDir) args.insert(args.begin(), {"--data-dir", data().string()});
    // The null driver lets OpenAL Soft run without a sound device.
    return test::RunKage(args, {{"HOME", (dir_.path() / "home").string()},
                                {"XDG_DATA_HOME", (dir_.path() / "xdg").string()},
                                {"ALSOFT_DRIVERS", "null"}});
  }
  fs::path data() const { return dir_.path() / "data"; }
  // Call it after the Run it checks and before the next one, which deletes the evidence.
  void ExpectNothingWritten() {
    for (const char* sub : {"data", "home", "xdg"}) EXPECT_TRUE(Untouched(dir_.path() / sub)) << sub;
  }

  test::ScratchDir dir_{"cli"};
};

TEST_F(CommandLine, BadValuesAreRefusedNamingFlagAndValue) {
  // This folder and the recording below sit beside the three wiped subfolders, so they survive
  // every Run in the loop.
  const fs::path folder = dir_.path() / "a folder";
  fs::create_directories(folder);
  const fs::path endless = dir_.path() / "endless.kagerec";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // binary reads it. The frame number still fits a signed 64-bit integer (maximum about 9.22e18),
  // so it is huge without overflowing there.
  std::ofstream(endless) << "{\"kage_recording\":1,\"seed\":1,\"scene\":\"MainMenu\"}\n"
                         << "{\"frame\":9000000000000000000,\"hash\":\"00\",\"end\":true}\n";
  const std::string missing = (dir_.path() / "no such file").string();
  struct Case {
    std::vector<std::string> args;
    const char* flag;
    std::string value;
  };
  // Adds a one-frame limit after the flag being tested. The --frames cases spell out their own
  // arguments, as this would give them the flag twice.
  const auto frames1 = [](std::vector<std::string> a) {
    a.insert(a.end(), {"--headless", "--frames", "1"});
    return a;
  };
  // Several values sit just past a limit: 18446744073709551616 is 2^64, one more than 64 unsigned
  // bits hold, and 15 and 16385 are one outside the 16 to 16384 accepted for sizes in the next
  // test.
  const Case cases[] = {
      {frames1({"--seed", "-1"}), "--seed", "-1"},
      {frames1({"--seed", "18446744073709551616"}), "--seed", "18446744073709551616"},
      {frames1({"--seed", "1e23"}), "--seed", "1e23"},
      {frames1({"--seed", "0x10"}), "--seed", "0x10"},
      {frames1({"--seed", "+5"}), "--seed", "+5"},
      {frames1({"--seed", " 5"}), "--seed", " 5"},
      {frames1({"--seed", ""}), "--seed", ""},
      {{"--headless", "--frames", "-1"}, "--frames", "-1"},
      {{"--headless", "--frames", "1000000001"}, "--frames", "1000000001"},
      {{"--headless", "--frames", "99999999999999999999"}, "--frames", "99999999999999999999"},
      {{"--headless", "--frames", "1.5"}, "--frames", "1.5"},
      {{"--headless", "--frames", "inf"}, "--frames", "inf"},
      {frames1({"--width", "nan"}), "--width", "nan"},
      {frames1({"--width", "1e3"}), "--width", "1e3"},
      {frames1({"--width", "15"}), "--width", "15"},
      {frames1({"--height", "16385"}), "--height", "16385"},
      {frames1({"--height", "-720"}), "--height", "-720"},
      {frames1({"--height", "infinity"}), "--height", "infinity"},
      {{"--script", folder.string()}, "--script", folder.string()},
      {{"--script", missing}, "--script", missing},
      {{"--headless", "--replay", endless.string()}, "--replay", endless.string()},
      {{"--headless", "--replay", folder.string()}, "--replay", folder.string()},
      {frames1({"--record", folder.string()}), "--record", folder.string()},
      {frames1({"--record", ""}), "--record", ""},
      {frames1({"--scene", ""}), "--scene", ""},
      {frames1({"--asset-dir", ""}), "--asset-dir", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " \"" + c.value + "\"");
    const test::KageRun run = Run(c.args);
    EXPECT_NE(run.status, 0) << run.output;
    // The quotes are part of the expected text, as in --seed " 5", so a trimmed or empty value
    // can't pass for another.
    EXPECT_NE(run.output.find(std::string(c.flag) + " \"" + c.value + "\""), std::string::npos) << run.output;
    ExpectNothingWritten();
  }
  // Without --data-dir the player's own folder would be used: an empty one must not mean that.
  const test::KageRun run = Run({"--data-dir", "", "--headless", "--frames", "1"}, false);
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("--data-dir \"\""), std::string::npos) << run.output;
  // With no folder given, a fallback to the player's own would show up under home or xdg.
  ExpectNothingWritten();
}

TEST_F(CommandLine, ValuesAtTheBoundsAreTaken) {
  // Width and height take opposite extremes in the last two lines, so both flags are tried at 16
  // and at 16384.
  const std::vector<std::vector<std::string>> lines = {
      {"--headless", "--frames", "0", "--seed", "18446744073709551615"},
      {"--headless", "--frames", "0", "--seed", "0", "--width", "16", "--height", "16384"},
      {"--headless", "--frames", "0", "--width", "16384", "--height", "16"},
  };
  for (const auto& args : lines) {
    const test::KageRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[frame 0, 0 s] done"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kage

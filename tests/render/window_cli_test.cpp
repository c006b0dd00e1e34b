// The real binary renders offscreen with no display: --screenshot after the
// last frame, and the automation driver's screenshot request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Starts the built binary as a child process with chosen flags and judges it from outside, by its
// exit status, its printed text and the pictures it writes. Kage blocks until the child has ended,
// so a test can read the screenshot file as soon as it returns. Load decodes that file and Drawn
// tells a rendered picture from a black one. Runs from one test process share a scratch directory,
// and with it the data directory the child is given.
extern char** environ;

namespace kage {
namespace {

namespace fs = std::filesystem;

// status stays -1 when the child could not be started or was ended by a signal; otherwise it is
// the exit code. out holds standard output only.
struct Result {
  int status = -1;
  std::string out;
};

// Runs kage with no display and no sound card; `input` is its standard input.
Result Kage(const std::vector<std::string>& args, const std::string& input = "") {
  const fs::path dir = fs::path(testing::TempDir()) / ("kage_cli_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "in.txt", out = dir / "out.txt";
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // child opens it.
  std::ofstream(in) << input;

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) env.emplace_back(*e);
  env.emplace_back("ALSOFT_DRIVERS=null");
  std::vector<std::string> all = {KAGE_BINARY, "--data-dir", (dir / "data").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  // argv and envp point into the strings of all and env, so neither vector may change from here
  // until the spawn.
  for (auto& a : all) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Error output is dropped, so a message the tests look for has to arrive on standard output.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Result r;
  pid_t pid = -1;
  if (posix_spawn(&pid, KAGE_BINARY, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  r.out = text.str();
  return r;
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Png Load(const fs::path& file) {
  Png p;
  int comp = 0;
  if (uint8_t* data = stbi_load(file.c_str(), &p.width, &p.height, &comp, 3)) {
    // The 3 passed to stbi_load forces RGB whatever the file holds, hence three bytes a pixel. A
    // file that fails to load leaves rgb empty, which Drawn reports as not drawn.
    p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
    stbi_image_free(data);
  }
  return p;
}

// Not a black or empty frame: something was drawn into it.
bool Drawn(const Png& p) {
  for (uint8_t v : p.rgb)
    if (v > 16) return true;
  return false;
}

TEST(WindowCli, OffscreenScreenshotAfterTheLastFrame) {
  const fs::path shot = fs::path(testing::TempDir()) / "kage_cli_last.png";
  // A picture left by an earlier run must not pass for this one.
  fs::remove(shot);
  Result r = Kage({"--offscreen", "--frames", "3", "--width", "160", "--height", "90", "--screenshot", shot.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[frame 3,"), std::string::npos) << r.out;
  Png p = Load(shot);
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 90);
  EXPECT_TRUE(Drawn(p));
  fs::remove(shot);
}

TEST(WindowCli, AutomationScreenshotRequestOffscreen) {
  const fs::path shot = fs::path(testing::TempDir()) / "kage_cli_auto.png";
  fs::remove(shot);
  Result r = Kage({"--automation", "--offscreen", "--width", "96", "--height", "64"},
                  "{\"cmd\":\"step\",\"frames\":2}\n{\"cmd\":\"screenshot\",\"file\":\"" + shot.string() +
                      "\"}\n{\"cmd\":\"quit\"}\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  std::string line;
  int answers = 0;
  while (std::getline(lines, line)) {
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(line.rfind("{\"ok\":true", 0), 0u) << line;
    ++answers;
  }
  // One answer line for each request: step, screenshot and quit.
  EXPECT_EQ(answers, 3);
  Png p = Load(shot);
  EXPECT_EQ(p.width, 96);
  EXPECT_EQ(p.height, 64);
  EXPECT_TRUE(Drawn(p));
  fs::remove(shot);
}

TEST(WindowCli, RenderingFlagsNeedAWindow) {
  EXPECT_EQ(Kage({"--headless", "--screenshot", "x.png"}).status, 2);
  EXPECT_EQ(Kage({"--headless", "--offscreen"}).status, 2);
  EXPECT_EQ(Kage({"--offscreen", "--bench", "no-such-bench"}).status, 2);
  // With no display, a run that asks for a window falls back to headless.
  Result r = Kage({"--frames", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("running headless"), std::string::npos) << r.out;
}

// Both benchmarks run (level0's script still reaches a level in play) and
// count the processors they may use, not the machine's.
TEST(WindowCli, BenchesRunPinnedAndSayHowManyProcessorsTheyHave) {
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  // Takes the first processor this process may use, as processor 0 may be barred: with 2 and 3
  // allowed, one holds just 2.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  for (const char* bench : {"render", "level0"}) {
    // A child inherits the affinity of its parent, so the test pins itself around the spawn and
    // takes its full set back before checking results.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // A small window: only the processor count is under test here.
    const Result r = Kage({"--offscreen", "--bench", bench, "--frames", "3", "--width", "320", "--height", "180"});
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(r.status, 0) << bench;
    EXPECT_NE(r.out.find("usable processors: 1 of"), std::string::npos) << bench << ": " << r.out;
    EXPECT_NE(r.out.find("frame time: median"), std::string::npos) << bench << ": " << r.out;
  }
}

// Each row pairs the demo flag with one other option and must end in a nonzero status; args[1] is
// that option, so it names the failing row.
TEST(WindowCli, TheDemoPlaysOnlyItsOwnScript) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--demo", "--frames", "2"},
                                             {"--demo", "--automation"},
                                             {"--demo", "--scene", "RenderDemo"},
                                             {"--demo", "--offscreen"},
                                             {"--demo", "--screenshot", "x.png"}})
    EXPECT_NE(Kage(args).status, 0) << args[1];
}

}  // namespace
}  // namespace kage

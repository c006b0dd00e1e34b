// The real binary under --automation: requests in on stdin, answers out on stdout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/key_value_store.h"

extern char** environ;

namespace kage {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// One kage process with pipes on its standard input and output.
class Session {
 public:
  explicit Session(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> all = {KAGE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, KAGE_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
  }
  ~Session() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }

  // Sends one request and reads its one-line answer ("" when the process gave none).
  std::string Ask(const std::string& request) {
    const std::string line = request + "\n";
    if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    return ReadLine();
  }

  // Closes stdin and waits; the exit status, or -1.
  int Finish() {
    close(toChild_);
    toChild_ = -1;
    int status = 0;
    waited_ = waitpid(pid_, &status, 0) == pid_;
    return waited_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Whatever is left on stdout after the process ended.
  std::string Rest() {
    std::string rest = buffer_;
    char chunk[4096];
    for (ssize_t n; (n = read(fromChild_, chunk, sizeof chunk)) > 0;) rest.append(chunk, static_cast<size_t>(n));
    return rest;
  }

 private:
  std::string ReadLine() {
    for (;;) {
      if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      // A guard against a hung process, not a speed check.
      pollfd p{fromChild_, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) return "";
      char chunk[4096];
      const ssize_t n = read(fromChild_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  bool waited_ = false;
  std::string buffer_;
};

struct Transcript {
  std::vector<json> answers;
  int exitCode = -1;
  std::string trailing;
};

// Scene, stepping, finding and reading a behaviour, class fields, prefs, a bad line, the hash, quit.
Transcript RunSession(const fs::path& dataDir) {
  Transcript t;
  Session s({"--headless", "--automation", "--data-dir", dataDir.string(), "--seed", "1"});
  EXPECT_TRUE(s.started());
  if (!s.started()) return t;
  auto ask = [&](const std::string& request) {
    const std::string line = s.Ask(request);
    json answer = json::parse(line, nullptr, false);
    EXPECT_FALSE(answer.is_discarded()) << request << " -> \"" << line << "\"";
    t.answers.push_back(answer);
    return answer;
  };
  ask(R"({"cmd":"scene"})");
  ask(R"({"cmd":"step","frames":10})");
  json found = ask(R"({"cmd":"find","component":"Behaviour"})");
  std::string path = found.value("paths", json::array()).empty() ? "/none" : found["paths"][0].value("path", "");
  ask(json({{"cmd", "get"}, {"path", path}, {"component", "Behaviour"}, {"field", "enabled"}}).dump());
  ask(R"({"cmd":"static","class":"GameConstants","field":"currentLevel"})");
  ask(R"({"cmd":"prefs"})");
  ask("not json");
  ask(R"({"cmd":"hash"})");
  ask(R"({"cmd":"quit"})");
  t.exitCode = s.Finish();
  t.trailing = s.Rest();
  return t;
}

// A fresh data folder holding one stored value, so runs cannot see each other's saves.
fs::path DataDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("kage_roundtrip_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  KeyValueStore store(dir);
  store.SetInt("roundtripProbe", 42);
  EXPECT_TRUE(store.Save());
  return dir;
}

TEST(AutomationRoundtrip, RealBinaryAnswersEachRequestAndRepeatsItself) {
  const fs::path first = DataDir("first"), second = DataDir("second");
  const Transcript t = RunSession(first);
  ASSERT_EQ(t.answers.size(), 9u);
  const json& scene = t.answers[0];
  EXPECT_EQ(scene["ok"], true);
  EXPECT_TRUE(scene["scene"].is_string() && !scene["scene"].get<std::string>().empty()) << scene;
  EXPECT_EQ(scene["frame"], 0);
  EXPECT_EQ(scene["timeScale"], 1.0);
  EXPECT_EQ(t.answers[1]["frame"], 10);
  EXPECT_NEAR(t.answers[1]["time"].get<double>(), 10.0 / 60.0, 1e-5);
  ASSERT_FALSE(t.answers[2]["paths"].empty()) << t.answers[2];
  EXPECT_TRUE(t.answers[2]["paths"][0]["active"].is_boolean());
  EXPECT_TRUE(t.answers[3]["value"].is_boolean()) << t.answers[3];
  EXPECT_TRUE(t.answers[4]["value"].is_number_integer()) << t.answers[4];
  EXPECT_EQ(t.answers[5]["values"]["roundtripProbe"], 42) << t.answers[5];
  EXPECT_EQ(t.answers[6], json({{"ok", false}, {"error", "bad JSON"}}));
  EXPECT_EQ(t.answers[7]["hash"].get<std::string>().size(), 16u);
  EXPECT_EQ(t.answers[8], json({{"ok", true}}));
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_EQ(t.trailing, "");  // nothing but answers on standard output

  // Same seed, same requests: the same answers, hash included.
  const Transcript again = RunSession(second);
  EXPECT_EQ(again.answers, t.answers);
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace
}  // namespace kage

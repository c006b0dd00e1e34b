#include "engine/platform/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A file as the store writes it, for the given compact values dump.
std::string Document(const std::string& values, int format = 1) {
  return "{\"format\":" + std::to_string(format) + ",\"values\":" + values + ",\"checksum\":\"" +
         KeyValueStore::Checksum(values) + "\"}";
}

std::vector<LogLine> Problems() {
  std::vector<LogLine> out;
  for (auto& line : Log::TakeTrace()) {
    if (line.level == LogLevel::Warning || line.level == LogLevel::Error) out.push_back(line);
  }
  return out;
}

std::vector<std::string> FileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("kage-kv-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    Log::ClearTrace();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAFreshInstance) {
  const fs::path dir = root_ / "not" / "yet" / "there";
  const std::map<std::string, int> values = {
      {"", 0},
      {"plain", INT_MAX},
      {"quote \" and \\ backslash", INT_MIN},
      {"new\nline\ttab", -1},
      {"\xc3\xbcnic\xc3\xb6" "de \xe5\xbf\x8d", 42},
      {"},\"checksum\":\"0\",\"x\":{", 7},
  };
  {
    KeyValueStore store(dir);
    EXPECT_EQ(store.GetInt("plain", 5), 5);
    EXPECT_FALSE(store.HasKey("plain"));
    for (const auto& [k, v] : values) store.SetInt(k, v);
    store.SetInt("plain", 1);
    store.SetInt("plain", INT_MAX);  // overwrite keeps one entry
    ASSERT_TRUE(store.Save());
  }
  KeyValueStore loaded(dir);
  EXPECT_EQ(loaded.Values(), values);
  EXPECT_TRUE(loaded.HasKey(""));
  EXPECT_EQ(loaded.GetInt("quote \" and \\ backslash", 0), INT_MIN);

  loaded.DeleteKey("plain");
  loaded.DeleteKey("never there");
  ASSERT_TRUE(loaded.Save());
  auto expected = values;
  expected.erase("plain");
  EXPECT_EQ(KeyValueStore(dir).Values(), expected);

  loaded.DeleteAll();
  ASSERT_TRUE(loaded.Save());
  EXPECT_TRUE(KeyValueStore(dir).Values().empty());
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"prefs.json"});
  EXPECT_TRUE(Problems().empty());
}

TEST_F(KeyValueStoreTest, MissingFileGivesDefaultsQuietly) {
  KeyValueStore store(root_ / "empty");
  EXPECT_EQ(store.GetInt("volume", 80), 80);
  EXPECT_FALSE(store.HasKey("volume"));
  EXPECT_TRUE(store.Values().empty());
  EXPECT_TRUE(Problems().empty());
}

TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndDefaultsUsed) {
  struct Case {
    const char* name;
    std::string text;
    bool damaged;
  };
  const std::string good = Document(R"({"a":1,"b":2})");
  const Case cases[] = {
      {"extreme ints are fine", Document(R"({"a":-2147483648,"b":2147483647})"), false},
      {"empty", "", true},
      {"garbage", "\x01\x02 not json at all", true},
      {"truncated", good.substr(0, good.size() / 2), true},
      {"bad checksum", R"({"format":1,"values":{"a":2},"checksum":")" +
                           KeyValueStore::Checksum(R"({"a":1})") + "\"}",
       true},
      {"future version", Document(R"({"a":1})", 2), true},
      {"no version", R"({"values":{},"checksum":")" + KeyValueStore::Checksum("{}") + "\"}", true},
      {"top level array", "[1,2,3]", true},
      {"values not an object", R"({"format":1,"values":[1],"checksum":")" +
                                   KeyValueStore::Checksum("[1]") + "\"}",
       true},
      {"string value", Document(R"({"a":"1"})"), true},
      {"float value", Document(R"({"a":1.5})"), true},
      {"bool value", Document(R"({"a":true})"), true},
      {"above int range", Document(R"({"a":2147483648})"), true},
      {"below int range", Document(R"({"a":-2147483649})"), true},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / std::to_string(index++);
    fs::create_directories(dir);
    WriteText(dir / "prefs.json", c.text);
    Log::ClearTrace();
    KeyValueStore store(dir);
    auto problems = Problems();
    if (!c.damaged) {
      EXPECT_TRUE(problems.empty());
      EXPECT_EQ(store.GetInt("a", 0), INT_MIN);
      continue;
    }
    EXPECT_TRUE(store.Values().empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].level, LogLevel::Warning);
    EXPECT_NE(problems[0].text.find("damaged"), std::string::npos) << problems[0].text;

    auto names = FileNames(dir);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("prefs.json.damaged-", 0), 0u) << names[0];
    EXPECT_EQ(ReadText(dir / names[0]), c.text);

    // The store recovers: the next save is a clean file again.
    store.SetInt("a", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(KeyValueStore(dir).GetInt("a", 0), 3);
    EXPECT_TRUE(Problems().empty());
  }
}

TEST_F(KeyValueStoreTest, SecondDamagedFileDoesNotReplaceTheFirst) {
  WriteText(root_ / "prefs.json", "first");
  KeyValueStore store(root_);
  WriteText(root_ / "prefs.json", "second");
  store.Load();
  auto names = FileNames(root_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(ReadText(root_ / names[0]), ReadText(root_ / names[1]));
}

TEST_F(KeyValueStoreTest, FailedSaveReturnsFalseAndKeepsValues) {
  WriteText(root_ / "blocker", "a regular file");
  fs::create_directories(root_ / "taken" / "prefs.json");
  const fs::path dirs[] = {root_ / "blocker", root_ / "blocker" / "sub", root_ / "taken"};
  for (const auto& dir : dirs) {
    SCOPED_TRACE(dir.filename().string());
    KeyValueStore store(dir);
    store.SetInt("score", 9);
    Log::ClearTrace();
    EXPECT_FALSE(store.Save());
    auto problems = Problems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.back().level, LogLevel::Error);
    EXPECT_EQ(store.GetInt("score", 0), 9);
  }
  // No temp file is left behind by the failed rename.
  EXPECT_EQ(FileNames(root_ / "taken"), std::vector<std::string>{"prefs.json"});
}

TEST_F(KeyValueStoreTest, DefaultDirectoryFollowsXdgDataHome) {
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1); else ::unsetenv(name);
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  ::setenv("HOME", "/home/ninja", 1);

  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path("/data/xdg/kage"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path("/home/ninja/.local/share/kage"));
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);
  EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path("/home/ninja/.local/share/kage"));

  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

TEST_F(KeyValueStoreTest, SetDirectoryReloadsTheDefaultStore) {
  WriteText(root_ / "prefs.json", Document(R"({"level":4})"));
  KeyValueStore::SetDirectory(root_);
  EXPECT_EQ(KeyValueStore::Default().GetInt("level", 0), 4);
  KeyValueStore::SetDirectory(root_ / "other");
  EXPECT_FALSE(KeyValueStore::Default().HasKey("level"));
  EXPECT_EQ(KeyValueStore::Default().Directory(), root_ / "other");
}

// A child saves in a loop and is killed at seeded random moments; whatever
// moment the kill lands on, the file on disk must be whole and hold either the
// last value the child confirmed or the one it was saving.
TEST_F(KeyValueStoreTest, KillDuringSaveNeverDamagesTheFile) {
  std::mt19937 rng(1234567);
  std::uniform_int_distribution<int> delayMicros(0, 15000);
  int previous = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int base = (round + 1) * 1000000;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      KeyValueStore store(root_);
      for (int i = 1; i < 100000; ++i) {
        store.SetInt("k", base + i);
        if (!store.Save()) ::_exit(2);
        int v = base + i;
        if (::write(fds[1], &v, sizeof v) != sizeof v) ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    ::usleep(static_cast<useconds_t>(delayMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own, status " << status;

    int confirmed = 0, v = 0;
    while (::read(fds[0], &v, sizeof v) == sizeof v) confirmed = v;
    ::close(fds[0]);

    Log::ClearTrace();
    KeyValueStore loaded(root_);
    EXPECT_TRUE(Problems().empty());
    const int got = loaded.GetInt("k", 0);
    if (confirmed != 0) {
      EXPECT_TRUE(got == confirmed || got == confirmed + 1) << got << " vs " << confirmed;
    } else {
      EXPECT_TRUE(got == previous || got == base + 1) << got << " vs " << previous;
    }
    previous = got;
    // Only the file itself remains: no damaged copies, stale temp files cleared.
    const auto names = FileNames(root_);
    EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"prefs.json"});
  }
}

}  // namespace
}  // namespace kage

/*
 * Checks that a KeyValueStore keeps its integers across instances and does not lose a player's
 * file, whatever state that file is in. Most tests put something at prefs.json in a private
 * folder, construct a store, which loads at once, and then look at its values, the logged problems
 * and the names left in the folder. Damaged and unreadable files are moved aside, while things
 * that are not files stay put and block saving. Two tests fork: one to run without root's rights,
 * the other to kill a store in the middle of saving. The log trace is shared by the process, so it
 * is cleared or drained before a step whose messages count.
 */
#include "engine/platform/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes can be compared exactly; a file that cannot be opened gives an
// empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line runs. Existing content is replaced.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A file as the store writes it, for the given compact values dump.
std::string Document(const std::string& values, int format = 1) {
  // The checksum covers the values text alone. A document with another format number thus still
  // has a valid checksum and can be refused only for its version.
  return "{\"format\":" + std::to_string(format) + ",\"values\":" + values + ",\"checksum\":\"" +
         KeyValueStore::Checksum(values) + "\"}";
}

// Taking the trace also empties it, so a second call reports just what was logged since the first.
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
  // Directory order is unspecified; sorting allows comparison with fixed lists and puts prefs.json
  // ahead of its moved-aside copies.
  std::sort(names.begin(), names.end());
  return names;
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep test processes running side by side out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("kage-kv-" + std::to_string(::getpid()) + "-" + info->name());
    // A crashed run with the same process id may have left files here.
    fs::remove_all(root_);
    fs::create_directories(root_);
    Log::ClearTrace();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAFreshInstance) {
  // None of these folders exist yet, so the first Save has to create the whole path.
  const fs::path dir = root_ / "not" / "yet" / "there";
  // The keys probe the escaping: an empty key, quotes, control characters, multi-byte text, and
  // one that imitates the end of the file itself. The multi-byte literal is split because "de"
  // would otherwise be read as further hex digits of the escape before it.
  const std::map<std::string, int> values = {
      {"", 0},
      {"plain", INT_MAX},
      {"quote \" and \\ backslash", INT_MIN},
      {"new\nline\ttab", -1},
      {"\xc3\xbcnic\xc3\xb6"
       "de \xe5\xbf\x8d",
       42},
      {"},\"checksum\":\"0\",\"x\":{", 7},
  };
  {
    // Lives in its own scope so that it is gone before the next store loads; the values can then
    // come only from the file.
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
  // Deleting an absent key is harmless and must not disturb the save that follows.
  loaded.DeleteKey("never there");
  ASSERT_TRUE(loaded.Save());
  auto expected = values;
  expected.erase("plain");
  EXPECT_EQ(KeyValueStore(dir).Values(), expected);

  loaded.DeleteAll();
  ASSERT_TRUE(loaded.Save());
  EXPECT_TRUE(KeyValueStore(dir).Values().empty());
  // Neither temp files nor moved-aside copies may remain after ordinary saves.
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"prefs.json"});
  EXPECT_TRUE(Problems().empty());
}

// A first start has no file, which is normal: the caller's default comes back and nothing is
// logged.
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
  // Apart from the "bad checksum" row, the well-formed documents carry a matching checksum, so
  // each is refused for its own fault. The range rows go one past the int limits, 2147483648 and
  // -2147483649, while the first row sits exactly on them and has to load.
  const Case cases[] = {
      {"extreme ints are fine", Document(R"({"a":-2147483648,"b":2147483647})"), false},
      {"empty", "", true},
      {"garbage", "\x01\x02 not json at all", true},
      {"truncated", good.substr(0, good.size() / 2), true},
      {"bad checksum", R"({"format":1,"values":{"a":2},"checksum":")" + KeyValueStore::Checksum(R"({"a":1})") + "\"}",
       true},
      {"future version", Document(R"({"a":1})", 2), true},
      {"no version", R"({"values":{},"checksum":")" + KeyValueStore::Checksum("{}") + "\"}", true},
      {"top level array", "[1,2,3]", true},
      {"values not an object", R"({"format":1,"values":[1],"checksum":")" + KeyValueStore::Checksum("[1]") + "\"}",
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
    // A fresh folder for each case, as the test counts the files left in it.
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
    // Has to stop here on failure, because the next lines index the first entry.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].level, LogLevel::Warning);
    EXPECT_NE(problems[0].text.find("damaged"), std::string::npos) << problems[0].text;

    auto names = FileNames(dir);
    ASSERT_EQ(names.size(), 1u);
    // With start position 0, rfind works as a prefix test. The rest of the name varies and is left
    // open.
    EXPECT_EQ(names[0].rfind("prefs.json.damaged-", 0), 0u) << names[0];
    // The damaged file is kept byte for byte, so its content could still be recovered by hand.
    EXPECT_EQ(ReadText(dir / names[0]), c.text);

    // The store recovers: the next save is a clean file again.
    store.SetInt("a", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(KeyValueStore(dir).GetInt("a", 0), 3);
    EXPECT_TRUE(Problems().empty());
  }
}

// What a player sees of a store that loads `dir`, is given a value and saves:
// the warnings and errors, one a line, then whether the save went through.
std::string LoadAndSave(const fs::path& dir) {
  Log::ClearTrace();
  KeyValueStore store(dir);
  // Adds a line of its own if values were loaded, which also upsets the callers' count of one line
  // per problem.
  std::string seen = store.Values().empty() ? "" : "values loaded\n";
  store.SetInt("fresh", 1);
  const bool saved = store.Save();
  // Collected after Save, so messages from loading and from saving both appear, in that order.
  for (const auto& line : Problems()) seen += line.text + "\n";
  return seen + (saved ? "saved" : "not saved");
}

// The same in a child process that has dropped root, for whom permission bits count.
std::string LoadAndSaveAsNobody(const fs::path& dir) {
  constexpr uid_t kNobody = 65534;
  // Saving creates and renames files in the folder, which takes write permission there. The
  // preferences file itself still belongs to root and stays unreadable to the child.
  if (::chown(dir.c_str(), kNobody, kNobody) != 0) return "cannot hand the folder to nobody";
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group has to change first; once the user id is dropped, the process may no longer change
    // its group.
    const std::string seen = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? LoadAndSave(dir) : "cannot drop root";
    // The child hands its text back through the pipe and leaves with _exit, so it runs neither the
    // rest of the tests nor the fixture's cleanup.
    ssize_t unused = ::write(fds[1], seen.data(), seen.size());
    (void)unused;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string seen;
  char chunk[512];
  // Reads until end of file, which comes only because the parent has closed its own write end.
  // Draining before waitpid keeps a child with much to say from blocking on a full pipe.
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) seen.append(chunk, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return seen;
}

TEST_F(KeyValueStoreTest, UnreadableFileIsKeptAsideBeforeAnySave) {
  // Stands for real progress: the file is valid and merely cannot be read, so losing it would be
  // worse than losing a damaged one.
  const std::string progress = Document(R"({"unlockedLevel":7})");
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* problem;
  };
  const Case cases[] = {
      // Root reads through permission bits, so then the store runs as nobody.
      {"no read permission",
       [&](const fs::path& file) {
         WriteText(file, progress);
         ::chmod(file.c_str(), 0);
       },
       "Permission denied"},
      // Reading a process's memory at address 0 fails with EIO, for root too.
      {"input/output error", [](const fs::path& file) { fs::create_symlink("/proc/self/mem", file); },
       "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root_ / c.name;
    fs::create_directories(dir);
    c.make(dir / "prefs.json");
    // The comparison goes through std::string, since two char pointers would compare addresses.
    // The input/output error strikes root as well, so that case needs no child.
    const bool dropRoot = ::geteuid() == 0 && c.problem == std::string("Permission denied");
    const std::string seen = dropRoot ? LoadAndSaveAsNobody(dir) : LoadAndSave(dir);

    // Checks the whole message with path and system error, up to the part of the new name that
    // varies.
    EXPECT_NE(seen.find(std::string("Cannot read preferences file ") + (dir / "prefs.json").string() + " (" +
                        c.problem + "); kept aside as prefs.json.unreadable-"),
              std::string::npos)
        << seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 1) << "one warning, then the save: " << seen;
    EXPECT_TRUE(seen.ends_with("saved")) << seen;

    // The new file is the fresh store; the player's file is kept whole beside it.
    const auto names = FileNames(dir);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "prefs.json");
    EXPECT_EQ(names[1].rfind("prefs.json.unreadable-", 0), 0u) << names[1];
    EXPECT_EQ(KeyValueStore(dir).Values(), (std::map<std::string, int>{{"fresh", 1}}));
    const fs::path kept = dir / names[1];
    // The link itself was moved, not what it points to. Its target cannot be read, so the link
    // text is compared instead.
    if (fs::is_symlink(kept)) {
      EXPECT_EQ(fs::read_symlink(kept), "/proc/self/mem");
    } else {
      ::chmod(kept.c_str(), 0600);
      // Permissions had to be restored just above, or a test run without root could not read the
      // kept file.
      EXPECT_EQ(ReadText(kept), progress);
    }
  }
}

TEST_F(KeyValueStoreTest, WhatIsNotAFileIsLeftAloneAndNeverSavedOver) {
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      // Opened the plain way, a FIFO blocks the start until something writes to it.
      {"fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    make(file);
    // Taken before the store runs, without following links, so the later comparison shows that the
    // object was not replaced.
    const auto type = fs::symlink_status(file).type();
    const std::string seen = LoadAndSave(dir);
    EXPECT_NE(seen.find("Preferences file " + file.string() + " is not a regular file; left alone"), std::string::npos)
        << seen;
    // The store refuses twice, once on loading and once on saving, because a rename onto a FIFO
    // would succeed and destroy it.
    EXPECT_NE(seen.find("is not a regular file; not saving over it"), std::string::npos) << seen;
    EXPECT_TRUE(seen.ends_with("not saved")) << seen;
    EXPECT_EQ(fs::symlink_status(file).type(), type);
    EXPECT_EQ(FileNames(dir), std::vector<std::string>{"prefs.json"});
  }
}

// Two games on one data folder: neither may take the other's save in flight
// for the leftover of a crash.
TEST_F(KeyValueStoreTest, TempFilesAreRemovedOnlyWhenNoOtherStoreHasTheFolder) {
  const fs::path inFlight = root_ / "prefs.json.tmp-4242-1";
  // Created before the temp file is written; in the other order this store, alone in the folder,
  // would clear the file on loading. The pointer allows it to be ended midway.
  auto running = std::make_unique<KeyValueStore>(root_);
  WriteText(inFlight, "half a save of the running game");
  {
    KeyValueStore second(root_);
    EXPECT_TRUE(fs::exists(inFlight));
    second.SetInt("a", 1);
    ASSERT_TRUE(second.Save());
    // Neither loading nor saving in the second store may touch the foreign temp file, and the
    // check after the scope covers its destruction too.
    EXPECT_TRUE(fs::exists(inFlight));
  }
  EXPECT_TRUE(fs::exists(inFlight));
  running.reset();  // the other game ended without finishing that save
  // Now the only store on the folder, so the temp file can belong to nobody alive and is removed
  // on loading.
  KeyValueStore alone(root_);
  EXPECT_EQ(alone.GetInt("a", 0), 1);
  EXPECT_EQ(FileNames(root_), std::vector<std::string>{"prefs.json"});
}

TEST_F(KeyValueStoreTest, SecondDamagedFileDoesNotReplaceTheFirst) {
  WriteText(root_ / "prefs.json", "first");
  KeyValueStore store(root_);
  WriteText(root_ / "prefs.json", "second");
  // Loads again through the same store, so both files are moved aside in quick succession and
  // their names have to differ even so.
  store.Load();
  auto names = FileNames(root_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(ReadText(root_ / names[0]), ReadText(root_ / names[1]));
}

TEST_F(KeyValueStoreTest, FailedSaveReturnsFalseAndKeepsValues) {
  WriteText(root_ / "blocker", "a regular file");
  fs::create_directories(root_ / "taken" / "prefs.json");
  // Three ways to fail: the folder is a regular file, its parent is a regular file, or the name
  // prefs.json is taken by a folder.
  const fs::path dirs[] = {root_ / "blocker", root_ / "blocker" / "sub", root_ / "taken"};
  for (const auto& dir : dirs) {
    SCOPED_TRACE(dir.filename().string());
    KeyValueStore store(dir);
    store.SetInt("score", 9);
    // Drops whatever the constructor logged, so that the error checked below comes from Save.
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
  // Copies the value, since later setenv calls may invalidate the pointer from getenv. The
  // optional keeps an unset variable apart from an empty one.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name, v->c_str(), 1);
    else
      ::unsetenv(name);
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  ::setenv("HOME", "/home/ninja", 1);

  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path("/data/xdg/kage"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path("/home/ninja/.local/share/kage"));
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);
  // A relative XDG_DATA_HOME is ignored, as if unset; otherwise the data folder would depend on
  // where the game was started.
  EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path("/home/ninja/.local/share/kage"));

  // The environment belongs to the whole process, so later tests need the old values back.
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

TEST_F(KeyValueStoreTest, SetDirectoryReloadsTheDefaultStore) {
  WriteText(root_ / "prefs.json", Document(R"({"level":4})"));
  KeyValueStore::SetDirectory(root_);
  EXPECT_EQ(KeyValueStore::Default().GetInt("level", 0), 4);
  KeyValueStore::SetDirectory(root_ / "other");
  // Switching folders drops the old values; nothing is carried over into the new one.
  EXPECT_FALSE(KeyValueStore::Default().HasKey("level"));
  EXPECT_EQ(KeyValueStore::Default().Directory(), root_ / "other");
}

// A child saves in a loop and is killed at seeded random moments; whatever
// moment the kill lands on, the file on disk must be whole and hold either the
// last value the child confirmed or the one it was saving.
TEST_F(KeyValueStoreTest, KillDuringSaveNeverDamagesTheFile) {
  // A fixed seed repeats the same delays on each run, though where in a save the kill lands still
  // depends on timing.
  std::mt19937 rng(1234567);
  std::uniform_int_distribution<int> delayMicros(0, 15000);
  int previous = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // Gives every round its own range of values, 1000001 and up, then 2000001 and up. The loop
    // stays below 100000, so ranges never overlap and a value tells its round.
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
        // Sent only after Save has returned true, so each number in the pipe is a confirmed save,
        // and at most one later save can be under way.
        if (::write(fds[1], &v, sizeof v) != sizeof v) ::_exit(3);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    ::usleep(static_cast<useconds_t>(delayMicros(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An exit code of 2 would mean a failed save and 3 a failed write to the pipe; either would
    // make the round meaningless.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own, status " << status;

    // The last number read wins. Reading ends at end of file, as the child is dead and the
    // parent's write end is closed.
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
      // Without a confirmation the file still holds the previous round's value, or base + 1 if the
      // kill fell between the first save and its report. In round 0 a missing file reads as 0,
      // which matches the initial previous.
      EXPECT_TRUE(got == previous || got == base + 1) << got << " vs " << previous;
    }
    // Carries on from what is on disk rather than the confirmed number, since an unconfirmed save
    // may have gone through.
    previous = got;
    // Only the file itself remains: no damaged copies, stale temp files cleared.
    const auto names = FileNames(root_);
    // An empty folder is acceptable for as long as no save has ever completed.
    EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"prefs.json"});
  }
}

}  // namespace
}  // namespace kage

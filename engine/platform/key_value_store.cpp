#include "engine/platform/key_value_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"

namespace kage {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using ValueMap = std::map<std::string, int, std::less<>>;

constexpr std::string_view kTempInfix = ".tmp-";

// Invalid UTF-8 in a key is replaced rather than failing the whole save.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string ErrnoText(int err) { return std::strerror(err); }

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rename is only durable once the directory entry itself is on disk.
bool SyncDirectory(const fs::path& dir, int& err) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: the file system cannot sync directories
  err = errno;
  ::close(fd);
  return ok;
}

enum class ReadResult { Ok, Missing, NotRegular, Failed };

ReadResult ReadFile(const fs::path& file, std::string& text, std::string& problem) {
  // Non-blocking, so a FIFO under the file's name cannot stall the start.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;  // ENOTDIR: the folder is a file
    problem = ErrnoText(errno);
    return ReadResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = ErrnoText(errno);
    ::close(fd);
    return ReadResult::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadResult::NotRegular;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = ErrnoText(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

// Something is there under the file's name, and it is not a file we may replace.
bool IsNotRegular(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Returns the values, or nothing with `problem` saying what is wrong.
std::optional<ValueMap> ParseDocument(const std::string& text, std::string& problem) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    problem = "not valid JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer()) {
    problem = "no format version";
    return std::nullopt;
  }
  if (*format != KeyValueStore::kFormatVersion) {
    problem = fmt::format("unknown format version {}", Dump(*format));
    return std::nullopt;
  }
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    problem = "no values object";
    return std::nullopt;
  }
  auto checksum = doc.find("checksum");
  if (checksum == doc.end() || !checksum->is_string()) {
    problem = "no checksum";
    return std::nullopt;
  }
  if (checksum->get_ref<const std::string&>() != KeyValueStore::Checksum(Dump(*values))) {
    problem = "checksum mismatch";
    return std::nullopt;
  }
  ValueMap out;
  for (auto it = values->begin(); it != values->end(); ++it) {
    const json& v = it.value();
    bool fits = false;
    if (v.is_number_unsigned()) {
      fits = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    } else if (v.is_number_integer()) {
      auto n = v.get<int64_t>();
      fits = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    if (!fits) {
      problem = fmt::format("value of \"{}\" is not a 32-bit integer", it.key());
      return std::nullopt;
    }
    out.emplace(it.key(), static_cast<int>(v.get<int64_t>()));
  }
  return out;
}

// Keeps the file for inspection under a name no later save touches:
// `prefs.json.<tag>-<UTC time>`. Returns the new name, or nothing with `error`.
std::optional<fs::path> MoveAside(const fs::path& file, const char* tag, std::string& error) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::string base = fmt::format("{}.{}-{}", file.string(), tag, stamp);
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  return target;
}

// Temp files left by a save that was cut short (crash, power loss). Only
// called while this process holds the folder's lock alone: another
// instance's temp file may be a save in flight.
void RemoveStaleTempFiles(const fs::path& dir) {
  const std::string prefix = std::string(KeyValueStore::kFileName) + std::string(kTempInfix);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) == 0) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

std::unique_ptr<KeyValueStore>& Instance() {
  static std::unique_ptr<KeyValueStore> instance;
  return instance;
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path directory) { Open(std::move(directory)); }

KeyValueStore::~KeyValueStore() { UnlockDirectory(); }

KeyValueStore& KeyValueStore::Default() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<KeyValueStore>(DefaultDirectory());
  return *instance;
}

void KeyValueStore::SetDirectory(fs::path directory) {
  auto& instance = Instance();
  if (instance) {
    instance->Open(std::move(directory));
  } else {
    instance = std::make_unique<KeyValueStore>(std::move(directory));
  }
}

fs::path KeyValueStore::DefaultDirectory() {
  // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "kage";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !*home) return fs::path("kage");
  return fs::path(home) / ".local" / "share" / "kage";
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void KeyValueStore::DeleteAll() { values_.clear(); }

std::map<std::string, int> KeyValueStore::Values() const { return {values_.begin(), values_.end()}; }

std::string KeyValueStore::Checksum(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return fmt::format("{:016x}", hash);
}

void KeyValueStore::Open(fs::path directory) {
  UnlockDirectory();
  directory_ = directory.empty() ? fs::path(".") : std::move(directory);
  Load();
}

// A shared flock on the folder itself marks it as in use. Whoever gets it
// exclusively is alone there, and only then are leftover temp files stale.
void KeyValueStore::LockDirectory(bool cleanUp) {
  if (directoryLock_ < 0) {
    directoryLock_ = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryLock_ < 0) return;  // no folder yet: nothing to clean, Save locks it
  }
  if (cleanUp && ::flock(directoryLock_, LOCK_EX | LOCK_NB) == 0) RemoveStaleTempFiles(directory_);
  while (::flock(directoryLock_, LOCK_SH) != 0 && errno == EINTR) {
  }
}

void KeyValueStore::UnlockDirectory() {
  if (directoryLock_ >= 0) ::close(directoryLock_);
  directoryLock_ = -1;
}

void KeyValueStore::Load() {
  values_.clear();
  keepExisting_ = false;
  LockDirectory(true);
  const fs::path file = FilePath();
  std::string text, problem, error;
  switch (ReadFile(file, text, problem)) {
    case ReadResult::Missing:
      return;
    case ReadResult::NotRegular:
      keepExisting_ = true;
      Log::Warning("Preferences file {} is not a regular file; left alone and never saved over; using defaults",
                   file.string());
      return;
    case ReadResult::Failed:
      // It may hold progress the player can still recover, so no save may replace it.
      if (auto aside = MoveAside(file, "unreadable", error)) {
        Log::Warning("Cannot read preferences file {} ({}); kept aside as {}; using defaults", file.string(), problem,
                     aside->filename().string());
      } else {
        keepExisting_ = true;
        Log::Warning(
            "Cannot read preferences file {} ({}); could not move it aside ({}), so it will not be saved "
            "over; using defaults",
            file.string(), problem, error);
      }
      return;
    case ReadResult::Ok:
      break;
  }
  if (auto parsed = ParseDocument(text, problem)) {
    values_ = std::move(*parsed);
  } else if (auto aside = MoveAside(file, "damaged", error)) {
    Log::Warning("Preferences file {} is damaged ({}); moved to {}; using defaults", file.string(), problem,
                 aside->filename().string());
  } else {
    Log::Warning("Preferences file {} is damaged ({}); could not move it aside ({}); using defaults", file.string(),
                 problem, error);
  }
}

bool KeyValueStore::Save() {
  const fs::path target = FilePath();
  if (const bool odd = IsNotRegular(target); odd || keepExisting_) {
    Log::Error("Cannot save preferences: {} {}; not saving over it", target.string(),
               odd ? "is not a regular file" : "could not be read nor kept aside");
    return false;
  }
  std::error_code ec;
  fs::create_directories(directory_, ec);
  if (ec) {
    Log::Error("Cannot save preferences: cannot create {} ({})", directory_.string(), ec.message());
    return false;
  }
  LockDirectory(false);

  json values = json::object();
  for (const auto& [key, value] : values_) values[key] = value;
  json doc = {{"format", kFormatVersion}, {"values", values}, {"checksum", Checksum(Dump(values))}};
  const std::string text = Dump(doc) + "\n";

  // A unique temp name per save, so a concurrent or interrupted save never
  // leaves half a file under the real name.
  static unsigned counter = 0;
  const fs::path temp = directory_ / fmt::format("{}{}{}-{}", kFileName, kTempInfix, ::getpid(), ++counter);
  auto fail = [&](const char* what, int err) {
    ::unlink(temp.c_str());
    Log::Error("Cannot save preferences to {}: {} failed ({})", target.string(), what, ErrnoText(err));
    return false;
  };

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create", errno);
  if (!WriteAll(fd, text)) {
    int err = errno;
    ::close(fd);
    return fail("write", err);
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail("fsync", err);
  }
  if (::close(fd) != 0) return fail("close", errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);
  int err = 0;
  if (!SyncDirectory(directory_, err)) {
    Log::Error("Cannot save preferences to {}: directory fsync failed ({})", target.string(), ErrnoText(err));
    return false;
  }
  return true;
}

}  // namespace kage

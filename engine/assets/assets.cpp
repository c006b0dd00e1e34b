/*
 * Loads assets through a process-wide cache in which callers asking for the same type and path
 * share one object. A load normalises the path, looks it up under the lock, runs the type's loader
 * with the lock released, and then inserts the result under the lock again. Loaders may load
 * further assets, so a per-thread list of paths in progress catches cycles and limits nesting.
 * Entries stay until UnloadUnused or Clear drops them, and failed loads are not cached.
 */
#include "engine/assets/assets.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace kage {
namespace {

struct Cache {
  std::mutex mutex;
  std::filesystem::path root = "assets";
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> entries;
};

Cache& TheCache() {
  static Cache* c = new Cache();  // outlives static destruction: assets may be released late
  return *c;
}

// Paths this thread is loading right now, outermost first. A load on another thread is not
// nesting, so each thread keeps its own list.
thread_local std::vector<std::string> tLoading;

// Templates inside templates: each level is a level of recursion in the loaders.
constexpr size_t kMaxNestedLoads = 32;

// Paths stay inside the assets root: no absolute paths, no "..".
bool SafeRelative(std::string_view p) {
  std::filesystem::path path(p);
  if (p.empty() || path.is_absolute()) return false;
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

}  // namespace

bool Assets::ReadText(const std::filesystem::path& file, std::string& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = Label(file) + ": cannot be read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string Assets::Label(const std::filesystem::path& file) {
  // Root() takes the cache mutex, so Label must not be called with that mutex held.
  std::error_code ec;
  auto rel = std::filesystem::relative(file, Root(), ec);
  return ec || rel.empty() || rel.native().rfind("..", 0) == 0 ? file.filename().string() : rel.string();
}

void Assets::SetRoot(const std::filesystem::path& root) {
  auto& c = TheCache();
  std::lock_guard lock(c.mutex);
  c.root = root;
}

std::filesystem::path Assets::Root() {
  auto& c = TheCache();
  std::lock_guard lock(c.mutex);
  return c.root;
}

std::shared_ptr<Asset> Assets::LoadErased(std::string_view pathView, std::type_index type, const Loader& loader,
                                          std::string& error) {
  std::string path(pathView);
  // "assets/a.wav" and "a.wav" become the same key, so they share one entry.
  if (path.rfind("assets/", 0) == 0) path = path.substr(7);
  if (!SafeRelative(path)) {
    error = "asset path \"" + path + "\" must be relative to the assets folder";
    return nullptr;
  }
  auto& c = TheCache();
  std::filesystem::path full;
  {
    // The lock ends with this block: a loader may call Load again, and locking a std::mutex twice
    // on one thread would deadlock.
    std::lock_guard lock(c.mutex);
    if (auto it = c.entries.find({type, path}); it != c.entries.end()) return it->second;
    full = c.root / path;
  }
  for (const auto& p : tLoading)
    if (p == path) {
      error = "asset \"" + path + "\" includes itself";
      return nullptr;
    }
  if (tLoading.size() >= kMaxNestedLoads) {
    error = "asset \"" + path + "\" is nested more than " + std::to_string(kMaxNestedLoads) + " assets deep";
    return nullptr;
  }
  tLoading.push_back(path);
  std::shared_ptr<Asset> asset;
  // Catching here ensures the pop_back below runs even when a loader throws; a leftover path would
  // make later loads report a false cycle.
  try {
    asset = loader(full, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  tLoading.pop_back();
  if (!asset) {
    if (error.empty()) error = "could not load \"" + path + "\"";
    return nullptr;
  }
  asset->assetPath = path;
  // Two threads can both miss and load the same path. emplace keeps the first entry, and the later
  // thread returns that one instead of its own copy.
  std::lock_guard lock(c.mutex);
  auto [it, inserted] = c.entries.emplace(std::make_pair(type, path), asset);
  return it->second;
}

size_t Assets::UnloadUnused() {
  auto& c = TheCache();
  size_t n = 0;
  // Repeat: dropping a template can leave the clips it held unused.
  for (;;) {
    std::vector<std::shared_ptr<Asset>> dropped;  // released outside the lock
    {
      std::lock_guard lock(c.mutex);
      for (auto it = c.entries.begin(); it != c.entries.end();) {
        // A count of 1 means the cache is the sole owner. Load copies entries under this same
        // lock, so it cannot hand one out between the test and the erase.
        if (it->second.use_count() == 1) {
          dropped.push_back(std::move(it->second));
          it = c.entries.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (dropped.empty()) return n;
    n += dropped.size();
  }
}

void Assets::Clear() {
  auto& c = TheCache();
  // Declared outside the locked block so that asset destructors run after the mutex is released.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> old;
  {
    std::lock_guard lock(c.mutex);
    old.swap(c.entries);
  }
}

size_t Assets::Count() {
  auto& c = TheCache();
  std::lock_guard lock(c.mutex);
  return c.entries.size();
}

}  // namespace kage

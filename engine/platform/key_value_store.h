#pragma once
// Durable store of named integers (settings, progress), kept in one JSON file.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kage {

class KeyValueStore {
 public:
  static constexpr int kFormatVersion = 1;
  static constexpr const char* kFileName = "prefs.json";

  // Loads the file in `directory` at once; a missing file is an empty store.
  explicit KeyValueStore(std::filesystem::path directory);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The store the game uses. Call SetDirectory before first use to pick its
  // folder (the app does so for --data-dir); otherwise DefaultDirectory().
  static KeyValueStore& Default();
  static void SetDirectory(std::filesystem::path directory);
  // $XDG_DATA_HOME/kage, or ~/.local/share/kage when that is unset.
  static std::filesystem::path DefaultDirectory();

  int GetInt(std::string_view key, int defaultValue) const;
  void SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every value; durable once it returns true. On failure logs an
  // error, keeps the values in memory and returns false.
  bool Save();
  // Replaces the values with the file's. A damaged or unreadable file is
  // moved aside with a warning and the store starts empty. Something that is
  // not a regular file is left alone, with a warning, and no save replaces it.
  // Temp files of cut-short saves are removed only while no other store has
  // the folder open (every store holds a shared lock on its folder).
  void Load();
  // Points this store at another folder and loads from it.
  void Open(std::filesystem::path directory);

  std::map<std::string, int> Values() const;
  const std::filesystem::path& Directory() const { return directory_; }
  std::filesystem::path FilePath() const { return directory_ / kFileName; }

  // Hex FNV-1a 64 of `text`; the file stores it for the compact dump of its values.
  static std::string Checksum(std::string_view text);

 private:
  void LockDirectory(bool cleanUp);
  void UnlockDirectory();

  std::filesystem::path directory_;
  std::map<std::string, int, std::less<>> values_;
  int directoryLock_ = -1;
  // The file there could not be read nor moved aside: saving would lose it.
  bool keepExisting_ = false;
};

}  // namespace kage

#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace kage {

// Base of everything loaded from assets/ and shared by path.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string assetPath;  // relative to the assets root, e.g. "audio/sfx/click.wav"
};

// Process-wide cache of loaded assets, keyed by type and path. Thread-safe:
// scenes are built on a loader thread.
class Assets {
 public:
  static void SetRoot(const std::filesystem::path& root);
  static std::filesystem::path Root();
  // An asset type T provides: static std::shared_ptr<T> LoadFromFile(const std::filesystem::path&, std::string& error).
  template <typename T>
  static std::shared_ptr<T> Load(std::string_view path, std::string* error = nullptr) {
    std::string err;
    auto a = LoadErased(path, typeid(T), [](const std::filesystem::path& full, std::string& e) -> std::shared_ptr<Asset> {
      return T::LoadFromFile(full, e);
    }, err);
    if (error) *error = err;
    return std::static_pointer_cast<T>(a);
  }
  // Whole-file read for text asset loaders; error names the file.
  static bool ReadText(const std::filesystem::path& file, std::string& out, std::string& error);
  // How errors name a file: its path under the assets root, else its file name.
  static std::string Label(const std::filesystem::path& file);
  // Reads a text asset and hands it to parse(text, label, error).
  template <typename Parse>
  static auto LoadText(const std::filesystem::path& file, std::string& error, Parse&& parse)
      -> decltype(parse(std::string(), std::string(), error)) {
    std::string text;
    if (!ReadText(file, text, error)) return nullptr;
    return parse(text, Label(file), error);
  }
  // Drops every asset nothing else holds.
  static size_t UnloadUnused();
  static void Clear();
  static size_t Count();

 private:
  using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path&, std::string&)>;
  static std::shared_ptr<Asset> LoadErased(std::string_view path, std::type_index type, const Loader& loader,
                                           std::string& error);
};

}  // namespace kage

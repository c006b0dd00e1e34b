#pragma once
// The live (enabled, in an active hierarchy) instances of one render component
// type, kept by OnEnable/OnDisable so the renderer never walks the scene.
#include <cstdint>
#include <vector>

namespace kage {

template <typename T>
class LiveList {
 public:
  static const std::vector<T*>& All() { return Items(); }

  static void Join(T* item, int32_t& index) {
    if (index >= 0) return;
    index = static_cast<int32_t>(Items().size());
    Items().push_back(item);
    Indices().push_back(&index);
  }

  static void Leave(int32_t& index) {
    if (index < 0) return;
    auto& items = Items();
    auto& indices = Indices();
    const auto k = static_cast<size_t>(index);
    items[k] = items.back();
    indices[k] = indices.back();
    *indices[k] = index;
    items.pop_back();
    indices.pop_back();
    index = -1;
  }

 private:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
  static std::vector<int32_t*>& Indices() {
    static std::vector<int32_t*> indices;
    return indices;
  }
};

}  // namespace kage

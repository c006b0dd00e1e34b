/*
 * Holds the module list, built on first use because static initialisers in other files fill it.
 */
#include "engine/platform/engine_modules.h"

#include <algorithm>

namespace kage {
namespace {
std::vector<EngineModule>& List() {
  static std::vector<EngineModule> list;
  return list;
}
}  // namespace

bool RegisterEngineModule(EngineModule module) {
  auto& list = List();
  list.push_back(std::move(module));
  // Equal orders go by name, since the run order of static initialisers across files is
  // unspecified.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  });
  return true;
}

const std::vector<EngineModule>& EngineModules() { return List(); }

}  // namespace kage

#pragma once
// Engine modules (physics, animation, navigation, rendering, ...) register a
// factory here from a static initialiser; every Runtime creates them in order
// and plugs them into its world's frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kage {

class EngineSystem;
class World;
struct RuntimeOptions;

struct ModuleContext {
  const RuntimeOptions& options;
  World& world;
};

struct EngineModule {
  std::string name;
  int order;  // frame order among systems: lower runs first in each phase
  // May return null (a module that has nothing to do in this run, e.g. rendering when headless).
  std::function<std::unique_ptr<EngineSystem>(ModuleContext&)> create;
};

bool RegisterEngineModule(EngineModule module);
const std::vector<EngineModule>& EngineModules();

}  // namespace kage

#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/scene_manager.h"

namespace kage {

class Scene;
class Template;

// Builds scenes and templates from JSON (comments allowed). Errors name the
// file, the object path and the field. Never wakes anything: the scene comes
// back not running.
class SceneLoader {
 public:
  // A scene file: {"objects": [ object, ... ]}.
  static std::unique_ptr<Scene> LoadSceneText(std::string_view text, const std::string& fileLabel,
                                              const std::string& sceneName, int buildIndex, std::string& error);
  static std::unique_ptr<Scene> LoadSceneFile(const std::filesystem::path& file, const std::string& sceneName,
                                              int buildIndex, std::string& error);
  // A template file: one object at the top level.
  static std::shared_ptr<Template> LoadTemplateText(std::string_view text, const std::string& fileLabel,
                                                    std::string& error);
  // Reads assets/scenes/<name>.json under the asset root.
  static SceneManager::Builder FileBuilder();
};

}  // namespace kage

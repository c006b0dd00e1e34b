/*
 * Feeds raw bytes to the engine's loaders and traps when the outcome breaks a rule, which
 * libFuzzer treats as a crash. Each target calls Quiet, loads the bytes and checks the result;
 * refusing bad input with a message counts as a pass. Prefs goes further, writing the bytes to a
 * real file and testing a save and reload.
 */
#include "fuzz/fuzz_targets.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/key_value_store.h"
#include "engine/ui/ui_font.h"

namespace kage::fuzz {
namespace {

// Borrows the fuzzer's buffer without copying, so the view must not outlive the call.
std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Loaders report through the log; keep a long fuzzing run quiet and bounded.
void Quiet() {
  // The static initialiser runs on the first call in the process; ClearTrace below runs for each
  // input.
  static bool once = [] {
    Log::SetQuiet(true);
    return true;
  }();
  (void)once;
  Log::ClearTrace();
}

}  // namespace

int SceneLoader(const uint8_t* data, size_t size) {
  Quiet();
  std::string error;
  auto scene = kage::SceneLoader::LoadSceneText(Text(data, size), "fuzz.json", "Fuzz", 0, error);
  // Either a scene or an error that says where: never both, never neither.
  if (!scene && error.empty()) __builtin_trap();
  return 0;
}

int TemplateLoader(const uint8_t* data, size_t size) {
  Quiet();
  std::string error;
  auto t = kage::SceneLoader::LoadTemplateText(Text(data, size), "fuzz.json", error);
  if (!t && error.empty()) __builtin_trap();
  if (t && !t->root()) __builtin_trap();
  return 0;
}

int Prefs(const uint8_t* data, size_t size) {
  Quiet();
  // The process id keeps parallel fuzzing processes from wiping each other's directory.
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kage-fuzz-prefs-" + std::to_string(getpid()));
  // Clears what the previous input left, so the store sees this input alone.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // The inner scope closes the stream, so the bytes are flushed before the store opens the file.
    std::ofstream out(dir / KeyValueStore::kFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  KeyValueStore store(dir);
  // Whatever loaded must save and load back the same.
  auto values = store.Values();
  if (!store.Save()) __builtin_trap();
  KeyValueStore again(dir);
  if (again.Values() != values) __builtin_trap();
  return 0;
}

int ControllerLoader(const uint8_t* data, size_t size) {
  Quiet();
  std::string error;
  auto c = AnimatorController::LoadFromText(Text(data, size), "fuzz.controller.json", error);
  if (!c && error.empty()) __builtin_trap();
  return 0;
}

int ClipLoader(const uint8_t* data, size_t size) {
  Quiet();
  std::string error;
  auto c = AnimationClip::LoadFromText(Text(data, size), "fuzz.clip.json", error);
  if (!c && error.empty()) __builtin_trap();
  return 0;
}

int Font(const uint8_t* data, size_t size) {
  Quiet();
  std::string error;
  auto font = UiFont::FromBytes({data, data + size}, "fuzz.ttf", error);
  // Baked, or refused with a reason.
  if (font->loaded() == !error.empty()) __builtin_trap();
  if (font->loaded() && !std::isfinite(font->Measure("Kage \xC3\xA9", 20.0f).x)) __builtin_trap();
  return 0;
}

}  // namespace kage::fuzz

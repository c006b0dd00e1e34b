#pragma once
// Loader entry points shared by the libFuzzer binaries (fuzz preset) and the
// corpus test that replays seed inputs in every build.
#include <cstddef>
#include <cstdint>

namespace kage::fuzz {

int SceneLoader(const uint8_t* data, size_t size);
int TemplateLoader(const uint8_t* data, size_t size);
int Prefs(const uint8_t* data, size_t size);
int ControllerLoader(const uint8_t* data, size_t size);
int ClipLoader(const uint8_t* data, size_t size);
int Font(const uint8_t* data, size_t size);

}  // namespace kage::fuzz

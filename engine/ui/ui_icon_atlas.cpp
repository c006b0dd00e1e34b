/*
 * Loads an icon image and a JSON table of pixel rectangles, and answers lookups by name with
 * texture coordinates. The image is read first because its size is the divisor for the rectangles.
 */
#include "engine/ui/ui_icon_atlas.h"

#include <stb_image.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/log.h"

namespace kage {

UiIconAtlas& UiIconAtlas::Default() {
  static UiIconAtlas atlas;
  return atlas;
}

UiIconAtlas::UiIconAtlas() {
  const auto dir = Assets::Root() / "ui";
  const std::string png = (dir / "icons.png").string();
  int w = 0, h = 0, n = 0;
  // The final 4 forces RGBA output whatever the file holds, which the copy below relies on for its
  // size; n receives the file's own channel count.
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    Log::Warning("ui: cannot read the icon atlas {}; pictures draw as plain colour", png);
    return;
  }
  texture_.id = kTextureId;
  texture_.width = w;
  texture_.height = h;
  texture_.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  texture_.version = 1;
  stbi_image_free(pixels);

  std::ifstream in(dir / "icons.json");
  // Exceptions are off, so a parse error yields a discarded value, and comments in the JSON are
  // accepted.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
  if (doc.is_discarded() || !doc.contains("icons") || !doc["icons"].is_object()) {
    Log::Warning("ui: the icon atlas names are missing or broken");
    return;
  }
  for (const auto& [name, r] : doc["icons"].items()) {
    if (!r.is_array() || r.size() != 4) continue;
    const float x = r[0].get<float>(), y = r[1].get<float>(), rw = r[2].get<float>(), rh = r[3].get<float>();
    // In an image 256 wide, x 64 and width 32 give u from 0.25 to 0.375.
    icons_[name] = {{x / static_cast<float>(w), y / static_cast<float>(h)},
                    {(x + rw) / static_cast<float>(w), (y + rh) / static_cast<float>(h)}};
  }
  loaded_ = true;
}

bool UiIconAtlas::Find(std::string_view name, Vec2& uvMin, Vec2& uvMax) const {
  auto it = icons_.find(name);
  // On a miss both outputs keep their old values.
  if (it == icons_.end()) return false;
  uvMin = it->second.uvMin;
  uvMax = it->second.uvMax;
  return true;
}

std::vector<std::string> UiIconAtlas::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, e] : icons_) out.push_back(name);
  return out;
}

}  // namespace kage

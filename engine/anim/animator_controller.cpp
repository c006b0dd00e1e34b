/*
 * Looks up a controller's parameters and states by name and works out how long a motion lasts.
 * Both lookups return an index into the controller's own vectors or -1, so callers must test the
 * result before indexing.
 */
#include "engine/anim/animator_controller.h"

#include "engine/anim/animation_clip.h"

namespace kage {

int AnimatorStringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps a negative char from sign-extending and flipping the upper 24 bits.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

int AnimatorController::FindParameter(std::string_view name) const {
  // Equal hashes are only a quick filter; the string compare settles collisions.
  const int hash = AnimatorStringToHash(name);
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == hash && parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const AnimatorLayer& l = layers[static_cast<size_t>(layer)];
  std::string_view path = name;
  // In layer "Base", "Base.Combo.Hit" is cut to "Combo.Hit". The uncut name is compared too, for a
  // path that itself begins with the layer's name.
  if (path.size() > l.name.size() + 1 && path.substr(0, l.name.size()) == l.name && path[l.name.size()] == '.')
    path = path.substr(l.name.size() + 1);
  for (size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].path == name || l.states[i].path == path) return static_cast<int>(i);
  int found = -1;
  for (size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].name == name) {
      if (found >= 0) return -1;
      found = static_cast<int>(i);
    }
  return found;
}

float AnimatorController::MotionLength(const AnimatorMotion& motion, const float* weights) const {
  auto clipLength = [&](int c) {
    return c >= 0 && c < static_cast<int>(clips.size()) ? clips[static_cast<size_t>(c)]->length : 1.0f;
  };
  switch (motion.kind) {
    case AnimatorMotion::Kind::Empty:
      return 1.0f;
    case AnimatorMotion::Kind::Clip:
      return clipLength(motion.clip);
    default:
      break;
  }
  if (motion.children.empty()) return 1.0f;
  // Weighted mean of the children's lengths: 1 s at weight 0.25 and 2 s at 0.75 give 1.75 s. With
  // null or zero weights the first child decides.
  float sum = 0.0f, total = 0.0f;
  for (size_t i = 0; i < motion.children.size(); ++i) {
    const float w = weights ? weights[i] : 0.0f;
    const auto& c = motion.children[i];
    sum += w * clipLength(c.clip) / c.timeScale;
    total += w;
  }
  if (total <= 1e-6f) return clipLength(motion.children.front().clip) / motion.children.front().timeScale;
  return sum / total;
}

}  // namespace kage

#pragma once
#include "engine/math/math.h"

namespace kage {

class GameObject;
class Scene;
class Transform;

// Copies an object tree into dst (under parent, or as a root) without waking
// it: names, tags, layers, active flags, local transforms, and every
// registered field of every registered component. References that point
// inside the copied tree are remapped to the copy.
GameObject* CloneTree(const GameObject& original, Scene& dst, Transform* parent);

}  // namespace kage

#pragma once
// Static access to the current World's input, for behaviours. Every query
// answers false or zero while no input system is current (tests, tools).
#include <glm/vec2.hpp>

#include <string_view>

#include "engine/input/input_system.h"

namespace kage {

class Input {
 public:
  static inline InputSystem* current = nullptr;

  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool GetPadButtonDown(std::string_view name);
  static float GetAxis(std::string_view name);
  static glm::vec2 Stick();
  static glm::vec2 TouchPad();
  static bool BackPressed();
};

}  // namespace kage

/*
 * Forwards each static query to the InputSystem that current points at, testing the pointer on
 * every call. The pointer is raw and owns nothing, so it must be cleared or replaced before that
 * system is destroyed. Answers come from the state built by that system's latest BeginFrame, not
 * from events still queued.
 */
#include "engine/input/input.h"

namespace kage {

// clang-format off
bool Input::GetButton(std::string_view n) { return current && current->GetButton(n); }
bool Input::GetButtonDown(std::string_view n) { return current && current->GetButtonDown(n); }
bool Input::GetButtonUp(std::string_view n) { return current && current->GetButtonUp(n); }
bool Input::GetKey(std::string_view n) { return current && current->GetKey(n); }
bool Input::GetKeyDown(std::string_view n) { return current && current->GetKeyDown(n); }
bool Input::GetKeyUp(std::string_view n) { return current && current->GetKeyUp(n); }
bool Input::GetPadButtonDown(std::string_view n) { return current && current->GetPadButtonDown(n); }
float Input::GetAxis(std::string_view n) { return current ? current->GetAxis(n) : 0.0f; }
glm::vec2 Input::Stick() { return current ? current->Stick() : glm::vec2(0.0f); }
glm::vec2 Input::TouchPad() { return current ? current->TouchPad() : glm::vec2(0.0f); }
bool Input::BackPressed() { return current && current->BackPressed(); }
// clang-format on

}  // namespace kage

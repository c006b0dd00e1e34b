/*
 * Maps event kinds to their text names and back through one shared table, so both directions
 * agree.
 */
#include "engine/input/input_event.h"

#include <array>
#include <utility>

namespace kage {
namespace {

using Kind = InputEvent::Kind;

// The size must match the number of pairs: a spare slot would hold an empty name paired with
// ButtonDown.
constexpr std::array<std::pair<Kind, std::string_view>, 10> kKindNames{{
    {Kind::ButtonDown, "ButtonDown"},
    {Kind::ButtonUp, "ButtonUp"},
    {Kind::KeyDown, "KeyDown"},
    {Kind::KeyUp, "KeyUp"},
    {Kind::Stick, "Stick"},
    {Kind::Look, "Look"},
    {Kind::MouseMove, "MouseMove"},
    {Kind::PadButtonDown, "PadButtonDown"},
    {Kind::PadButtonUp, "PadButtonUp"},
    {Kind::PadStick, "PadStick"},
}};

}  // namespace

std::string_view InputEvent::KindName(Kind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return "Unknown";
}

// The match is exact and case-sensitive.
std::optional<InputEvent::Kind> InputEvent::ParseKind(std::string_view name) {
  for (const auto& [k, n] : kKindNames) {
    if (n == name) return k;
  }
  return std::nullopt;
}

}  // namespace kage

#pragma once
// A fingerprint of the simulated state, compared between a recording and its
// replay, and answered to the automation driver's `hash` request.
#include <cstdint>
#include <string>

namespace kage {

class SceneManager;
class World;

// Every object of the active and persistent scenes in child order (path,
// tag, layer, own active flag, local transform, every registered field of
// every registered component), the frame number, the random generator's seed
// and state, and the class-level fields of every registered type. References
// count by the path they point at.
uint64_t HashWorld(const SceneManager& scenes);
uint64_t HashWorld(World& world);
// Sixteen lowercase hex digits.
std::string HashToHex(uint64_t hash);

}  // namespace kage

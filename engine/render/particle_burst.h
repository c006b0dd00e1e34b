#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

// Bursts of small particles (blood, shield sparks, a blessing): each burst
// throws `count` particles from where the object stood, at up to `speed`
// m/s inside a cone of `spread` degrees about its +Z, under gravity; they
// shrink and fade over `lifetime` seconds of game time. A burst is a record
// (where, when, seed): particle positions follow from it in closed form, so
// headless runs keep only the records and draw nothing.
class ParticleBurst : public Behaviour {
 public:
  struct Burst {
    Vec3 origin{0.0f};
    Quat rotation{1, 0, 0, 0};
    float startTime = 0.0f;
    int count = 0;
    uint32_t seed = 0;
  };
  struct Particle {
    Vec3 position{0.0f};
    float age01 = 0.0f;  // 0 at birth, 1 at death
  };

  ParticleBurst();
  ~ParticleBurst() override;

  int count = 24;
  float speed = 3.0f;
  float lifetime = 0.8f;
  Color color{0.8f, 0.05f, 0.05f, 1.0f};
  float size = 0.08f;     // metres across at birth
  float gravity = 1.0f;   // times 9.81 m/s^2 downwards
  float spread = 180.0f;  // cone half-angle about +Z; 180 throws in every direction
  bool playOnEnable = true;
  float repeatInterval = 0.0f;  // > 0: a new burst this often while enabled (decorations)

  // One burst of `count` particles from the current pose.
  void Play();
  // One burst of n particles.
  void Emit(int n);
  void Clear() { bursts_.clear(); }
  // Some particle of some burst is still alive (by game time), or bursts repeat.
  bool isPlaying() const;
  int particleCount() const;

  // Bursts still alive at game time `now` (repeats due by then included); older ones are forgotten.
  const std::vector<Burst>& Bursts(float now);
  // Particle k of a burst at game time `now`; false when it is dead or unborn.
  bool Sample(const Burst& burst, int k, float now, Particle& out) const;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<ParticleBurst*>& Live();

 private:
  void Prune(float now);
  void Push(float time);
  std::vector<Burst> bursts_;
  float nextRepeat_ = 0.0f;
  uint32_t nextSeed_ = 0x9e3779b9u;
  int32_t liveIndex_ = -1;
};

}  // namespace kage

/*
 * Keeps bursts as small records and works out particles from them on demand. Emit and the repeats
 * due in Bursts both go through Push, which stores the current pose and a fresh seed; Sample then
 * derives one particle from record, index and time. Speed, spread, lifetime and gravity are read
 * from the component, not the record, so changing them alters bursts already in flight.
 */
#include "engine/render/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/live_list.h"

namespace kage {
namespace {
constexpr float kGravity = 9.81f;
constexpr size_t kMaxBursts = 64;

// Small integer hash to a float in 0..1: particles never touch the game's Random.
float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  // The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
  return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}
}  // namespace

ParticleBurst::ParticleBurst() { SetHooks(kHookNone); }
// The live list holds the address of liveIndex_, so the entry must go before the object does;
// Leave does nothing if OnDisable already ran.
ParticleBurst::~ParticleBurst() { LiveList<ParticleBurst>::Leave(liveIndex_); }

const std::vector<ParticleBurst*>& ParticleBurst::Live() { return LiveList<ParticleBurst>::All(); }

void ParticleBurst::OnEnable() {
  LiveList<ParticleBurst>::Join(this, liveIndex_);
  // The first repeat waits a full interval, since playOnEnable covers the burst at time zero.
  nextRepeat_ = Time::time + repeatInterval;
  if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() {
  LiveList<ParticleBurst>::Leave(liveIndex_);
  bursts_.clear();
}

void ParticleBurst::Play() { Emit(count); }

void ParticleBurst::Emit(int n) {
  if (n <= 0) return;
  // Dead bursts go first, so they do not push a living one out at the kMaxBursts limit.
  Prune(Time::time);
  Push(Time::time);
  // Push fills in the count field, which is replaced here by the requested number.
  bursts_.back().count = n;
}

void ParticleBurst::Push(float time) {
  if (bursts_.size() >= kMaxBursts) bursts_.erase(bursts_.begin());
  const Transform* t = transform();
  nextSeed_ = nextSeed_ * 1664525u + 1013904223u;
  bursts_.push_back({t->position(), t->rotation(), time, count, nextSeed_});
}

void ParticleBurst::Prune(float now) {
  // The second test drops bursts that start in the future, as happens when the clock is set back.
  std::erase_if(bursts_, [&](const Burst& b) { return now - b.startTime >= lifetime || now < b.startTime; });
}

const std::vector<ParticleBurst::Burst>& ParticleBurst::Bursts(float now) {
  if (repeatInterval > 0) {
    // With lifetime 0.8, interval 0.5, nextRepeat_ 1 and now 10, the skip is floor(8.2 / 0.5 + 1)
    // = 17 intervals, to 9.5; the loop then pushes 9.5 and 10. Late repeats take the pose of this
    // call, not of the time they were due.
    const float every = std::max(repeatInterval, 0.05f);
    // After a long gap only the bursts that can still be alive are made.
    if (now - nextRepeat_ > lifetime) nextRepeat_ += std::floor((now - nextRepeat_ - lifetime) / every + 1) * every;
    for (; nextRepeat_ <= now; nextRepeat_ += every) Push(nextRepeat_);
  }
  Prune(now);
  return bursts_;
}

bool ParticleBurst::isPlaying() const {
  if (repeatInterval > 0 && isActiveAndEnabled()) return true;
  return std::any_of(bursts_.begin(), bursts_.end(), [&](const Burst& b) {
    const float age = Time::time - b.startTime;
    return age >= 0 && age < lifetime;
  });
}

int ParticleBurst::particleCount() const {
  int n = 0;
  for (const Burst& b : bursts_)
    if (Time::time - b.startTime < lifetime) n += b.count;
  // Counts whole bursts, so particles whose own shorter life has ended are still included.
  return n;
}

bool ParticleBurst::Sample(const Burst& b, int k, float now, Particle& out) const {
  // The seed and k fix every random value, so a particle keeps its path from frame to frame; each
  // property hashes s with a different tag to get its own value.
  const uint32_t s = b.seed + static_cast<uint32_t>(k) * 0x632be5abu;
  // Each particle lives 60..100% of the lifetime and flies at 40..100% of the speed.
  const float life = lifetime * (0.6f + 0.4f * Hash01(s ^ 0x1u));
  const float age = now - b.startTime;
  if (age < 0 || age >= life || life <= 0) return false;
  // Uniform direction inside the cone about +Z.
  const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  // Equal steps in z cover equal areas of a sphere, so drawing z evenly from cosMax to 1 avoids
  // crowding at the axis. A spread of 90 gives z in 0..1, a half sphere.
  const float z = 1.0f - Hash01(s ^ 0x2u) * (1.0f - cosMax);
  const float phi = Hash01(s ^ 0x3u) * 2.0f * math::kPi;
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const Vec3 dir = b.rotation * Vec3(r * std::cos(phi), r * std::sin(phi), z);
  const float v = speed * (0.4f + 0.6f * Hash01(s ^ 0x4u));
  out.position = b.origin + dir * (v * age) + Vec3(0.0f, -0.5f * kGravity * gravity * age * age, 0.0f);
  out.age01 = age / life;
  return true;
}

KAGE_REGISTER(ParticleBurst, Behaviour) {
  t.Field("count", &ParticleBurst::count);
  t.Field("speed", &ParticleBurst::speed);
  t.Field("lifetime", &ParticleBurst::lifetime);
  t.Field("color", &ParticleBurst::color);
  t.Field("size", &ParticleBurst::size);
  t.Field("gravity", &ParticleBurst::gravity);
  t.Field("spread", &ParticleBurst::spread);
  t.Field("playOnEnable", &ParticleBurst::playOnEnable);
  t.Field("repeatInterval", &ParticleBurst::repeatInterval);
  t.ReadOnly("isPlaying", &ParticleBurst::isPlaying);
  t.Method("Play", &ParticleBurst::Play);
  t.Method("Emit", &ParticleBurst::Emit);
  t.Method("Clear", &ParticleBurst::Clear);
}

}  // namespace kage

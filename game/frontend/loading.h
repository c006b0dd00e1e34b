#pragma once
// The loading screen: loads the scene named by the session's currentScene in
// the background while the indicator blinks.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace kage {

class Transform;

class Loading : public Behaviour {
 public:
  Loading();

  Ref<Transform> mStart;  // the blinking indicator
  // Built once and reused for every blink.
  const WaitForSeconds delay{0.001f};

  void Start() override;
  Routine LevelCoroutine(std::string levelName);

  float delaySeconds() const { return delay.seconds; }

 private:
  // Asks the ad scheduler for its next interstitial.
  void RequestInterstitial();
  void SetIndicator(bool shown);
};

}  // namespace kage

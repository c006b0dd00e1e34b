#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/pose.h"
#include "engine/core/behaviour.h"

namespace kage {

class AnimationClip;
class AnimationSystem;
class ClipEffects;

// Plays clips by name on the bones below its object, with cross-fades.
// Looping clips run until stopped; one-shot clips hold their last frame and
// stop at their end. No root motion: whoever moves the object does so itself.
class Animation : public Behaviour {
 public:
  static constexpr float kDefaultFade = 0.3f;

  Animation();
  ~Animation() override;

  // Played on enable when playAutomatically is set; also playable by its name.
  std::shared_ptr<AnimationClip> clip;
  std::vector<std::shared_ptr<AnimationClip>> clips;
  bool playAutomatically = true;

  // Starts the clip from its beginning at full weight and stops every other.
  bool Play(std::string_view name);
  bool Play();
  // Fades the clip in over fadeLength seconds (from where it is, if it is
  // still playing or fading out) and every other clip out.
  void CrossFade(std::string_view name, float fadeLength = kDefaultFade);
  // True while the clip runs or fades in; a clip fading out no longer counts.
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;
  void Stop(std::string_view name);
  void Stop();

  // Adds a clip under a name (the clip's own when empty), replacing one of that name.
  void AddClip(std::shared_ptr<AnimationClip> clip, std::string name = "");
  AnimationClip* GetClip(std::string_view name) const;
  int GetClipCount() const;
  // Per clip: seconds into it, playback rate, current blend weight.
  float GetTime(std::string_view name) const;
  void SetTime(std::string_view name, float seconds);
  void SetSpeed(std::string_view name, float speed);
  float GetWeight(std::string_view name) const;

  // One step by dt seconds: what the animation system does each frame.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

  // Registered names for scene data and the automation driver.
  bool PlayField(const std::string& name) { return Play(name); }
  void CrossFadeField(const std::string& name) { CrossFade(name); }
  bool IsPlayingField(const std::string& name) const { return IsPlaying(name); }
  void StopField() { Stop(); }

 private:
  friend class AnimationSystem;
  struct Track {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    std::vector<int> bones;
    bool bound = false;
    bool enabled = false;
    float time = 0.0f;  // seconds
    float speed = 1.0f;
    float weight = 0.0f;
    float target = 0.0f;
    float fadeRate = 0.0f;  // weight per second towards target
  };
  void Sync();
  bool FieldsChanged() const;
  Track* Find(std::string_view name);
  const Track* Find(std::string_view name) const;
  void Apply();

  std::vector<Track> tracks_;
  std::vector<const AnimationClip*> synced_;  // the clip and clips fields the tracks were built from
  BoneBinding binding_;
  Pose pose_;
  PoseBlender blender_;
  std::unique_ptr<ClipEffects> effects_;
  AnimationSystem* system_ = nullptr;
  int32_t systemIndex_ = -1;
};

}  // namespace kage

#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace kage {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
};

// A perspective view looking down its transform's +Z. Keeps its state
// headless; the renderer draws through Camera::main().
class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;
  float depth = 0.0f;  // among several cameras the highest depth is main

  // The live camera on an object tagged "MainCamera" (highest depth first),
  // else the live camera with the highest depth; null when there is none.
  static Camera* main();
  static const std::vector<Camera*>& Live();

  // Size of the drawable in pixels; the renderer keeps it current (1280x720 headless).
  static Vec2 ScreenSize() { return screenSize_; }
  static void SetScreenSize(Vec2 size) { screenSize_ = size; }
  float aspect() const { return screenSize_.y > 0 ? screenSize_.x / screenSize_.y : 1.0f; }

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspectRatio) const;
  Mat4 ProjectionMatrix() const { return ProjectionMatrix(aspect()); }

  // Window pixels, origin top-left, y down (as the UI); z is the distance in
  // front of the camera in metres (negative: behind it).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;  // 0..1, origin top-left
  Ray ScreenPointToRay(Vec2 pixel) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  static inline Vec2 screenSize_{1280.0f, 720.0f};
  int32_t liveIndex_ = -1;
};

}  // namespace kage

/*
 * Turns the live particle bursts and trails into vertex data each frame and draws them with one
 * shader program. Init must succeed before Render, which rebuilds both CPU arrays, uploads those
 * that are not empty and draws trails before particles. Particles are instances of one shared
 * quad, whereas trails arrive as ready-made world-space triangles.
 */
#include "engine/render/effects_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/particle_burst.h"
#include "engine/render/render_settings.h"
#include "engine/render/trail_renderer.h"

namespace kage {
namespace {

// Attributes 1 and 2 read from whichever buffer is bound to GL_ARRAY_BUFFER at the call, so bind
// the vertex array and buffer first. A divisor of 1 steps once per instance, 0 once per vertex.
void EffectAttributes(GLsizei stride, size_t centerOffset, size_t colorOffset, GLuint divisor) {
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(centerOffset));
  glVertexAttribDivisor(1, divisor);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(colorOffset));
  glVertexAttribDivisor(2, divisor);
}

// Replaces the buffer's whole storage. The vertex arrays refer to the buffer by name, so their
// attribute set-up from Init stays valid.
template <typename T>
void Upload(unsigned buffer, const std::vector<T>& data) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STREAM_DRAW);
}

}  // namespace

EffectsRenderer::~EffectsRenderer() { Release(); }

bool EffectsRenderer::Init(std::string& error) {
  if (!program_.Load("effect", error)) return false;
  const Vec2 corners[6] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  EffectAttributes(sizeof(ParticleInstance), offsetof(ParticleInstance, center), offsetof(ParticleInstance, color), 1);

  glGenVertexArrays(1, &trailVao_);
  glGenBuffers(1, &trailVbo_);
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, corner)));
  EffectAttributes(sizeof(Vertex), offsetof(Vertex, center), offsetof(Vertex, color), 0);
  glBindVertexArray(0);
  ready_ = true;
  return true;
}

void EffectsRenderer::Release() {
  // Makes no GL calls unless Init finished, and a second call does nothing.
  if (!ready_) return;
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteVertexArrays(1, &trailVao_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteBuffers(1, &trailVbo_);
  quadVao_ = trailVao_ = quadVbo_ = particleVbo_ = trailVbo_ = 0;
  program_.Release();
  ready_ = false;
}

void EffectsRenderer::BuildParticles(float now) {
  particles_.clear();
  for (ParticleBurst* burst : ParticleBurst::Live()) {
    const Color c = burst->color;
    for (const ParticleBurst::Burst& b : burst->Bursts(now))
      for (int k = 0; k < b.count; ++k) {
        ParticleBurst::Particle p;
        if (!burst->Sample(b, k, now, p)) continue;
        const float fade = 1.0f - p.age01;
        // Over its life a particle shrinks to 35% of its size and fades out: at age01 0.5 the size
        // is 0.35 + 0.65 * 0.5 = 0.675 of full and alpha is half.
        particles_.push_back({Vec4(p.position, burst->size * (0.35f + 0.65f * fade)), Vec4(c.r, c.g, c.b, c.a * fade)});
      }
  }
}

void EffectsRenderer::BuildTrails(const RenderView& view, float now) {
  trail_.clear();
  for (TrailRenderer* t : TrailRenderer::Live()) {
    t->Record(now);
    const auto& pts = t->points();
    if (pts.size() < 2) continue;
    const float length = std::max(t->time, 1e-3f);
    // Finds the ribbon's two sides at point k. The direction runs between the neighbours, with the
    // index clamped at both ends, so the first and last points use their single adjoining segment.
    auto edge = [&](size_t k, Vec3& left, Vec3& right, Vec4& color) {
      const Vec3 p = pts[k].position;
      const Vec3 along = pts[std::min(k + 1, pts.size() - 1)].position - pts[k > 0 ? k - 1 : 0].position;
      Vec3 side = glm::cross(along, view.position - p);
      const float len = glm::length(side);
      // The cross product vanishes when the neighbours coincide or the trail heads straight at the
      // camera; the camera's right then stands in, which avoids dividing by zero.
      side = len > 1e-6f ? side / len : view.right;
      // 0 at the head (newest point), 1 at the tail.
      const float age = std::clamp((now - pts[k].time) / length, 0.0f, 1.0f);
      const float width = t->startWidth + (t->endWidth - t->startWidth) * age;
      left = p - side * (width * 0.5f);
      right = p + side * (width * 0.5f);
      color = Vec4(t->color.r, t->color.g, t->color.b, t->color.a * (1.0f - age));
    };
    Vec3 l0, r0, l1, r1;
    Vec4 c0, c1;
    edge(0, l0, r0, c0);
    for (size_t k = 1; k < pts.size(); ++k) {
      edge(k, l1, r1, c1);
      // Two triangles per segment, so n points give 6 * (n - 1) vertices. Neighbouring segments
      // share an edge, which leaves no gaps. Corner and size stay zero because the sides are
      // already world positions.
      const Vertex quad[6] = {{{}, Vec4(l0, 0), c0}, {{}, Vec4(r0, 0), c0}, {{}, Vec4(r1, 0), c1},
                              {{}, Vec4(l0, 0), c0}, {{}, Vec4(r1, 0), c1}, {{}, Vec4(l1, 0), c1}};
      trail_.insert(trail_.end(), std::begin(quad), std::end(quad));
      l0 = l1;
      r0 = r1;
      c0 = c1;
    }
  }
}

void EffectsRenderer::Render(const RenderView& view, float now) {
  // Both are built before the early return, so trails keep recording and the counts fall to zero
  // on frames with nothing to draw.
  BuildParticles(now);
  BuildTrails(view, now);
  particlesDrawn_ = static_cast<int>(particles_.size());
  if (particles_.empty() && trail_.empty()) return;

  const RenderSettings& look = RenderSettings::Current();
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniform3fv(program_.Uniform("uCameraRight"), 1, glm::value_ptr(view.right));
  glUniform3fv(program_.Uniform("uCameraUp"), 1, glm::value_ptr(view.up));
  glUniform3fv(program_.Uniform("uCameraPos"), 1, glm::value_ptr(view.position));
  glUniform3f(program_.Uniform("uFogColor"), look.fogColor.r, look.fogColor.g, look.fogColor.b);
  glUniform1f(program_.Uniform("uFogDensity"), look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f);

  glEnable(GL_DEPTH_TEST);
  // The scene's depth still hides effects, but they write none, so overlapping translucent pieces
  // do not cut each other out.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor of one: half-transparent over opaque gives 0.5 + 1 * 0.5 = 1,
  // so an opaque target stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!trail_.empty()) {
    glBindVertexArray(trailVao_);
    Upload(trailVbo_, trail_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trail_.size()));
  }
  if (!particles_.empty()) {
    glBindVertexArray(quadVao_);
    Upload(particleVbo_, particles_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  // glClear obeys the depth mask too, so leaving it off would stop later depth clears.
  glDepthMask(GL_TRUE);
}

}  // namespace kage

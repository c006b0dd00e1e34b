/*
 * Draws the live mesh primitives with instancing, lit by one sun with shadow maps. Render() drives
 * a frame: PrepareSun() fits the shadow box, Collect() builds one instance array and sorted lists
 * of indices into it, and Stage() copies those lists in draw order into a single upload.
 * DrawRuns() then draws casters into a shadow map when ShadowRefreshDue() asks for it, and opaque
 * and transparent items into the view's framebuffer. Init() has to succeed first. The shadow maps,
 * with the signature and box centre of the last one drawn, carry over between frames.
 */
#include "engine/render/scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_settings.h"

namespace kage {
namespace {

constexpr int kPrimitiveCount = 5;
// Round primitives narrower than these many pixels use coarser meshes;
// anything under kCullPixels is not drawn at all. llvmpipe pays per triangle.
constexpr float kLodPixels[kPrimitiveLods - 1] = {100.0f, 28.0f, 10.0f};
constexpr float kCullPixels = 3.0f;
constexpr float kShadowDepthReach = 120.0f;  // metres before and behind the shadow box along the sun

// Maps depth onto 24 bits, so a mesh number fits above it in a sort key. With farClip 500, a depth
// of 250 gives 8388607; anything behind the camera gives 0 and anything past farClip the maximum.
uint64_t DepthKey(float depth, float farClip) {
  const float t = std::clamp(depth / std::max(farClip, 1.0f), 0.0f, 1.0f);
  return static_cast<uint64_t>(t * 16777215.0f);
}

Vec3 ToVec3(const Color& c) { return {c.r, c.g, c.b}; }

// Feeds locations 2 to 7 from one instance: four model columns, scale and colour. The stride of
// six Vec4 has to match the layout of Instance. The calls write into whichever vertex array and
// GL_ARRAY_BUFFER are bound, so both must be bound first; a divisor of 1 advances the data once
// per instance instead of once per vertex.
void InstanceAttributes(size_t byteOffset) {
  constexpr GLsizei stride = sizeof(Vec4) * 6;
  for (GLuint k = 0; k < 6; ++k) {
    glEnableVertexAttribArray(2 + k);
    glVertexAttribPointer(2 + k, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(byteOffset + k * sizeof(Vec4)));
    glVertexAttribDivisor(2 + k, 1);
  }
}

}  // namespace

SceneRenderer::~SceneRenderer() { Release(); }

bool SceneRenderer::Init(std::string& error) {
  if (!sceneProgram_.Load("scene", error) || !shadowProgram_.Load("shadow", error)) return false;
  glGenBuffers(1, &instanceBuffer_);
  for (int k = 0; k < kPrimitiveCount * kPrimitiveLods; ++k) {
    // Meshes lie by primitive, then by level of detail, so Collect() finds one at prim *
    // kPrimitiveLods + lod. Both places must keep to that order.
    const PrimitiveMesh data = BuildPrimitiveMesh(static_cast<Primitive>(k / kPrimitiveLods), k % kPrimitiveLods);
    Mesh& m = meshes_[k];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(PrimitiveVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex),
                          reinterpret_cast<const void*>(offsetof(PrimitiveVertex, cap)));
    // The normal sits at location 8 because the instance data takes 2 to 7.
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex),
                          reinterpret_cast<const void*>(offsetof(PrimitiveVertex, normal)));
    // The element buffer binding is stored in the bound vertex array, so DrawRuns() only has to
    // bind the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<int>(data.indices.size());
  }
  glBindVertexArray(0);

  for (ShadowMap& map : shadows_) {
    glGenTextures(1, &map.texture);
    glGenFramebuffers(1, &map.fbo);
    if (!ResizeShadowMap(map, 1024)) {
      error = "the shadow map framebuffer is incomplete";
      return false;
    }
  }
  ready_ = true;
  return true;
}

// Reallocates a map's depth storage, which loses its contents; hence valid is cleared, and nearest
// is reset to match the linear filter set below. It leaves framebuffer 0 bound, so callers have to
// bind their own target afterwards.
bool SceneRenderer::ResizeShadowMap(ShadowMap& map, int size) {
  if (size == map.size) return true;
  map.size = size;
  map.valid = false;
  map.nearest = false;
  glBindTexture(GL_TEXTURE_2D, map.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling returns the result of a depth comparison instead of the depth: lit where the
  // reference is no farther than the stored value.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
  // With no colour attachment, drawing and reading colour are both switched off.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return complete;
}

void SceneRenderer::Release() {
  // instanceBuffer_ is tested too, because an Init() that fails at the shadow maps has made
  // objects but not set ready_.
  if (!ready_ && !instanceBuffer_) return;
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = Mesh{};
  }
  glDeleteBuffers(1, &instanceBuffer_);
  for (ShadowMap& map : shadows_) {
    glDeleteFramebuffers(1, &map.fbo);
    glDeleteTextures(1, &map.texture);
    map = ShadowMap{};
  }
  instanceBuffer_ = 0;
  instanceCapacity_ = 0;
  // Back to the state of a new renderer: no map counts as drawn, so the first frame after another
  // Init() redraws one.
  shadowLatest_ = -1;
  framesSinceShadow_ = kNeverDrawn;
  sceneProgram_.Release();
  shadowProgram_.Release();
  ready_ = false;
}

SceneRenderer::Sun SceneRenderer::PrepareSun(const RenderView& view) const {
  Sun sun;
  const Light* light = Light::sun();
  if (!light) return sun;
  sun.direction = math::Normalize(light->direction());
  // A normalised direction has a squared length of 1; anything under 0.5 is unusable, and the sun
  // then shines straight down.
  if (glm::dot(sun.direction, sun.direction) < 0.5f) sun.direction = Vec3(0, -1, 0);
  sun.color = ToVec3(light->color) * std::max(light->intensity, 0.0f);
  sun.strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
  // Zero strength or distance switches shadows off entirely, which also avoids a box of no width
  // below.
  sun.shadows = light->shadows && sun.strength > 0 && light->shadowDistance > 0;
  if (!sun.shadows) return sun;

  // A square box along the sun around the part of the view nearest the camera,
  // moved in whole texels so shadow edges hold still while the camera moves.
  const float radius = light->shadowDistance * 0.5f;
  // A shadowDistance of 40 gives a radius of 20 and a centre 16 m ahead, so the box covers at
  // least 4 m behind the camera to 36 m in front of it.
  const Vec3 center = view.position + view.forward * (radius * 0.8f);
  // The up vector must not be parallel to the sun, or lookAt has no sideways axis to build.
  const Vec3 up = std::abs(sun.direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Looking from the origin makes this a pure rotation, so the texel grid used for snapping stays
  // fixed to the world and not to the camera.
  const Mat4 rotation = glm::lookAtLH(Vec3(0.0f), sun.direction, up);
  Vec3 c = Vec3(rotation * Vec4(center, 1.0f));
  // A scene drawn smaller has coarser pixels: shadows as fine as before would cost as much for nothing.
  int resolution = light->shadowResolution;
  // Below scale 1 frames are already over budget: shadows take one tap and a
  // changing map is redrawn every fourth frame only, which at the coarser
  // pixels shows far less than the time it saves.
  if (view.renderScale < 1.0f) {
    const float texels = static_cast<float>(resolution) * std::max(view.renderScale, 0.25f);
    // Kept to multiples of 64: 2048 at scale 0.7 is 1433.6 texels, which becomes 1408.
    resolution = static_cast<int>(std::lround(texels / 64.0f)) * 64;
    sun.refreshFrames = 4;
    sun.nearest = true;
  }
  sun.resolution = std::clamp(resolution, 256, 4096);
  const float texel = 2.0f * radius / static_cast<float>(sun.resolution);
  // Only x and y are snapped, since they decide which texel a point falls in; z merely shifts the
  // depth range.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  sun.boxCenter = c;
  sun.radius = radius;
  // The extra depth lets casters outside the box, but between it and the sun, still throw shadows
  // into it.
  const float reach = radius + kShadowDepthReach;
  sun.viewProjection =
      glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - reach, c.z + reach) * rotation;
  return sun;
}

void SceneRenderer::Collect(const RenderView& view, const Sun& sun) {
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  casters_.clear();
  const Frustum viewFrustum = Frustum::FromMatrix(view.viewProjection);
  // Only consulted when sun.shadows is set; otherwise the matrix was never fitted to a box.
  const Frustum sunFrustum = Frustum::FromMatrix(sun.viewProjection);
  // Pixels across for one metre at one metre's distance.
  const float pixelsPerMetre = view.projection[1][1] * static_cast<float>(view.height) * 0.5f;
  const auto& live = MeshRenderer::Live();
  stats_.renderers = static_cast<int>(live.size());
  for (const MeshRenderer* r : live) {
    // Fully transparent objects neither appear nor cast a shadow.
    if (r->color.a <= 0.0f) continue;
    Mat4 m = r->transform()->localToWorldMatrix();
    // Moves the origin to the mesh's local centre, so the same matrix serves the bounds and the
    // instance.
    m[3] = m * Vec4(r->center, 1.0f);
    const Vec3 center(m[3]);
    const Vec3 e = r->LocalExtents();
    // Half-size of the world-aligned box around the rotated one: each local axis adds its absolute
    // share to every world axis.
    const Vec3 half = glm::abs(Vec3(m[0])) * e.x + glm::abs(Vec3(m[1])) * e.y + glm::abs(Vec3(m[2])) * e.z;
    const float depth = glm::dot(center - view.position, view.forward);
    const float across = 2.0f * std::max({half.x, half.y, half.z}) * pixelsPerMetre;
    // A centre level with or behind the camera can still belong to a large object in view, so it
    // counts as huge and the frustum test alone decides. Otherwise, with 720 lines and a 60 degree
    // perspective, 1 m at 10 m covers about 62 pixels.
    const float pixels = depth > 1e-3f ? across / depth : 1e9f;
    const bool visible = pixels >= kCullPixels && viewFrustum.Intersects(center, half);
    // Tested apart from visibility: an object off screen, or too small to draw, may still cast a
    // shadow into view.
    const bool caster = sun.shadows && r->castShadows && sunFrustum.Intersects(center, half);
    if (!visible && !caster) continue;

    const auto index = static_cast<uint32_t>(instances_.size());
    Instance& inst = instances_.emplace_back();
    for (int k = 0; k < 4; ++k) inst.model[k] = m[k];
    inst.scale = PrimitiveScale(r->primitive, r->size);
    inst.color = Vec4(r->color.r, r->color.g, r->color.b, std::min(r->color.a, 1.0f));
    const int prim = std::clamp(static_cast<int>(r->primitive), 0, kPrimitiveCount - 1);
    // Roundness shows across the diameter, whatever the length.
    int lod = 0;
    // Boxes and planes have nothing to round off and stay at level 0. For the others, 62 pixels is
    // under 100 but not under 28, which gives level 1.
    if (r->primitive != Primitive::Box && r->primitive != Primitive::Plane) {
      const float diameter = std::abs(r->size.x) * std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[2])));
      const float round = depth > 1e-3f ? diameter * pixelsPerMetre / depth : 1e9f;
      while (lod < kPrimitiveLods - 1 && round < kLodPixels[lod]) ++lod;
    }
    const auto mesh = static_cast<uint8_t>(prim * kPrimitiveLods + lod);
    if (visible) {
      // Transparent items sort by inverted depth, farthest first, as blending requires. Opaque
      // items sort by mesh in the high bits, so equal meshes form one run, and nearest first
      // within it, which lets the depth test reject hidden pixels early.
      if (inst.color.w < 0.999f)
        transparent_.push_back({~DepthKey(depth, view.farClip) & 0xFFFFFFu, index, mesh});
      else
        opaque_.push_back({(uint64_t{mesh} << 32) | DepthKey(depth, view.farClip), index, mesh});
    }
    // The shadow map is coarse: a caster simplified at all takes the coarsest mesh.
    const auto coarse = static_cast<uint8_t>(prim * kPrimitiveLods + (lod == 0 ? 0 : kPrimitiveLods - 1));
    if (caster) casters_.push_back({coarse, index, coarse});
  }
  auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
  std::sort(opaque_.begin(), opaque_.end(), byKey);
  std::sort(transparent_.begin(), transparent_.end(), byKey);
  std::sort(casters_.begin(), casters_.end(), byKey);
  stats_.drawn = static_cast<int>(opaque_.size() + transparent_.size());
  stats_.shadowCasters = static_cast<int>(casters_.size());
}

// Condenses what the shadow pass draws into one number, so an unchanged map can be kept. The box
// matrix is included: a box that follows the camera counts as a change even if no object moved.
// Colour is not, so a new tint alone causes no redraw. The result depends on the casters' order,
// so it is taken after Collect() has sorted them.
uint64_t SceneRenderer::CasterSignature(const Sun& sun) const {
  // FNV-1a over the bits of the floats: any move at all is a change.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const uint32_t*>(data);
    for (size_t k = 0; k < bytes / 4; ++k) h = (h ^ p[k]) * 1099511628211ull;
  };
  mix(&sun.viewProjection, sizeof sun.viewProjection);
  for (const Item& it : casters_) {
    const Instance& inst = instances_[it.index];
    mix(inst.model, sizeof inst.model);
    mix(&inst.scale, sizeof inst.scale);
    h = (h ^ it.mesh) * 1099511628211ull;
  }
  return h;
}

bool SceneRenderer::ShadowRefreshDue(const Sun& sun, uint64_t signature) const {
  // No map yet, or one of another resolution, cannot wait for the refresh interval.
  if (shadowLatest_ < 0 || shadows_[shadowLatest_].size != sun.resolution) return true;
  // Nothing the map depends on has changed, so a still scene pays for no shadow pass however many
  // frames go by.
  if (signature == shadowSignature_) return false;
  // A camera cut leaves the old box short of the view: redraw at once.
  // Otherwise a changing map is redrawn every refreshFrames frames: a moving
  // shadow lags that much more, and the pass costs that much less.
  if (glm::length(sun.boxCenter - shadowCenter_) > sun.radius * 0.25f) return true;
  // Render() counts the current frame before asking, so with refreshFrames at 4 a map drawn in
  // frame 0 is next redrawn in frame 4.
  return framesSinceShadow_ >= sun.refreshFrames;
}

// Appends the listed instances in sorted order and returns where they begin, counted in instances.
// Copying them makes each run of equal meshes contiguous in the buffer, which instanced drawing
// needs.
size_t SceneRenderer::Stage(const std::vector<Item>& items) {
  const size_t first = upload_.size();
  for (const Item& it : items) upload_.push_back(instances_[it.index]);
  return first;
}

// Draws a staged list with one call per run of equal meshes: meshes 3, 3, 3, 7 make two calls, of
// three instances and one. The first argument has to be what Stage() returned for the same list,
// and upload_ has to be in the buffer already.
void SceneRenderer::DrawRuns(const std::vector<Item>& items, size_t first) {
  size_t k = 0;
  while (k < items.size()) {
    size_t end = k + 1;
    while (end < items.size() && items[end].mesh == items[k].mesh) ++end;
    const Mesh& mesh = meshes_[items[k].mesh];
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // GL 3.3 and GLES 3.0 have no base instance, so each run points the attributes at its own
    // first instance.
    InstanceAttributes((first + k) * sizeof(Instance));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(end - k));
    ++stats_.batches;
    stats_.triangles += static_cast<int>(end - k) * mesh.indexCount / 3;
    k = end;
  }
}

void SceneRenderer::Render(const RenderView& view) {
  const RenderSettings& look = RenderSettings::Current();
  stats_ = {};
  const Sun sun = PrepareSun(view);
  Collect(view, sun);

  // Capped at kNeverDrawn, so the counter cannot overflow while a map stays unchanged for long.
  framesSinceShadow_ = std::min(framesSinceShadow_ + 1, kNeverDrawn);
  const uint64_t signature = sun.shadows ? CasterSignature(sun) : 0;
  const bool drawShadows = sun.shadows && ShadowRefreshDue(sun, signature);

  upload_.clear();
  // Casters are uploaded only in frames that draw them; the offset is not used otherwise.
  const size_t casterFirst = drawShadows ? Stage(casters_) : 0;
  const size_t opaqueFirst = Stage(opaque_);
  const size_t transparentFirst = Stage(transparent_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = upload_.size() * sizeof(Instance);
  if (bytes > instanceCapacity_) {
    // At least doubling keeps a slowly growing scene from raising the capacity every frame.
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  } else if (instanceCapacity_ > 0) {
    // Orphan last frame's storage so the driver never waits on it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Clears obey the depth mask, the colour mask and the scissor box, so whatever earlier passes
  // left must be undone before the first glClear.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Two shadow maps: a frame that redraws one samples the other, drawn
  // earlier. llvmpipe would otherwise hold the lit pass back until the shadow
  // map is rasterised; shadows lag by a frame or two instead.
  const int sourceIndex = shadowLatest_;
  if (!sun.shadows) {
    // Old maps must not be sampled when shadows come back; with shadowLatest_ at -1 the next
    // shadowed frame draws a new one.
    for (ShadowMap& map : shadows_) map.valid = false;
    shadowLatest_ = -1;
  } else if (drawShadows) {
    // The first map drawn goes to slot 0, then the slots alternate, so the map sampled in this
    // frame is never the one being written.
    const int targetIndex = shadowLatest_ == 0 ? 1 : 0;
    ShadowMap& target = shadows_[targetIndex];
    if (ResizeShadowMap(target, sun.resolution)) {
      glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
      glViewport(0, 0, target.size, target.size);
      glClear(GL_DEPTH_BUFFER_BIT);
      // Back faces only: the lit side of a caster never meets its own depth,
      // and floors (planes facing the sun) cast nothing.
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_FRONT);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes the stored depth slightly away from the sun, more on steep slopes, so surfaces do
      // not shadow themselves through rounding.
      glPolygonOffset(1.0f, 2.0f);
      shadowProgram_.Use();
      glUniformMatrix4fv(shadowProgram_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(sun.viewProjection));
      DrawRuns(casters_, casterFirst);
      glDisable(GL_POLYGON_OFFSET_FILL);
      // The matrix is stored with the map: it may be sampled frames later, when the sun's box has
      // moved on.
      target.viewProjection = sun.viewProjection;
      target.valid = true;
      shadowLatest_ = targetIndex;
      shadowSignature_ = signature;
      shadowCenter_ = sun.boxCenter;
      framesSinceShadow_ = 0;
      stats_.shadowDrawn = true;
    }
  }
  static const ShadowMap kNoMap;
  // sourceIndex was taken before the redraw, so this is the previous map even if a new one was
  // just drawn. In the first shadowed frame there is none, and kNoMap stands in.
  const ShadowMap& source = sourceIndex >= 0 ? shadows_[sourceIndex] : kNoMap;
  const bool sampleShadows = sun.shadows && source.valid;

  glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
  glViewport(0, 0, view.width, view.height);
  glClearColor(look.skyColor.r, look.skyColor.g, look.skyColor.b, 1.0f);
  // Stencil too, should the target have one: a whole depth-stencil clear is
  // llvmpipe's fast path, a depth-only one reads and rewrites every texel.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // +Z forward: outward faces wind clockwise on screen

  // Takes clip coordinates from -1..1 to the 0..1 of texture lookups and stored depth: halved
  // first, then moved by 0.5, so -1 becomes 0 and 1 stays 1.
  const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  // Uses the matrix the sampled map was drawn with, not the current sun's; mixing them would
  // displace the shadows.
  const Mat4 shadowMatrix = bias * source.viewProjection;
  sceneProgram_.Use();
  glUniformMatrix4fv(sceneProgram_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniformMatrix4fv(sceneProgram_.Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  glUniform3fv(sceneProgram_.Uniform("uCameraPos"), 1, glm::value_ptr(view.position));
  glUniform3fv(sceneProgram_.Uniform("uCameraForward"), 1, glm::value_ptr(view.forward));
  glUniform3fv(sceneProgram_.Uniform("uSunDir"), 1, glm::value_ptr(sun.direction));
  glUniform3fv(sceneProgram_.Uniform("uSunColor"), 1, glm::value_ptr(sun.color));
  const Vec3 ambient = ToVec3(look.ambientColor);
  glUniform3fv(sceneProgram_.Uniform("uAmbient"), 1, glm::value_ptr(ambient));
  glUniform1f(sceneProgram_.Uniform("uShadowStrength"), sun.strength);
  glUniform1f(sceneProgram_.Uniform("uShadowOn"), sampleShadows ? 1.0f : 0.0f);
  const Vec3 fogColor = ToVec3(look.fogColor);
  glUniform3fv(sceneProgram_.Uniform("uFogColor"), 1, glm::value_ptr(fogColor));
  // Fog switched off is sent as density 0, so the shader needs no separate switch; negative
  // densities are held at 0 too.
  glUniform1f(sceneProgram_.Uniform("uFogDensity"), look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture);
  if (sourceIndex >= 0 && source.nearest != sun.nearest) {
    const GLint filter = sun.nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    shadows_[sourceIndex].nearest = sun.nearest;
  }
  glUniform1i(sceneProgram_.Uniform("uShadowMap"), 0);

  DrawRuns(opaque_, opaqueFirst);
  // Transparent items come last, over the finished opaque picture. Depth testing stays on, so
  // walls hide them, but depth writes go off, so they do not hide one another.
  if (!transparent_.empty()) {
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: 0.4 over 1 gives 0.4 +
    // 0.6 * 1 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawRuns(transparent_, transparentFirst);
    // Switched on again, as a later depth clear would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Unbound so that later buffer and attribute calls cannot alter the last mesh's vertex array.
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace kage

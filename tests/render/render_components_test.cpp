// Render components keep their state headless: live lists, camera maths,
// particle bursts and trails, all without a GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/orbit_motion.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// Field values read back as written, up to float rounding.
bool Same(const Value& a, const Value& b) {
  // Numbers are compared before the kinds, so an Int written and a Float read back still match.
  // The tolerance covers a double such as 0.05 that loses digits in a float field.
  if (a.IsNumber() && b.IsNumber()) return std::abs(a.Number() - b.Number()) < 1e-6;
  if (a.kind != b.kind) return false;
  if (a.kind == Value::Kind::Bool) return a.b == b.b;
  // Every kind other than numbers and bools ends here, and the vectors must match exactly.
  return a.vec == b.vec;
}

// Compares addresses only and never looks inside the renderer.
bool IsLive(MeshRenderer* r) {
  const auto& live = MeshRenderer::Live();
  return std::find(live.begin(), live.end(), r) != live.end();
}

TEST(RenderComponents, HeadlessRunsHaveNoRenderer) {
  TestWorld w;
  EXPECT_EQ(RenderSystem::Current(), nullptr);
  auto* r = w.Create("Box")->AddComponent<MeshRenderer>();
  w.Step(3);  // components live on without it
  EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST(RenderComponents, LiveListFollowsEnableActiveAndDestroy) {
  TestWorld w;
  GameObject* parent = w.Create("Parent");
  GameObject* a = w.Create("A", parent->transform());
  GameObject* b = w.Create("B");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  EXPECT_TRUE(IsLive(ra));
  EXPECT_TRUE(IsLive(rb));

  ra->SetEnabled(false);
  EXPECT_FALSE(IsLive(ra));
  ra->SetEnabled(true);
  // The renderer itself stays enabled here. Only its parent is switched off, so the list has to
  // follow the whole chain of parents.
  parent->SetActive(false);  // hides renderers below it
  EXPECT_FALSE(IsLive(ra));
  EXPECT_TRUE(IsLive(rb));
  parent->SetActive(true);
  EXPECT_TRUE(IsLive(ra));

  Destroy(b);
  // The destroyed object gets a step to leave the list before it is counted. A size of exactly 1
  // also shows that switching ra off and on twice did not list it twice.
  w.Step();
  EXPECT_EQ(MeshRenderer::Live().size(), 1u);
  EXPECT_EQ(MeshRenderer::Live().front(), ra);
}

TEST(RenderComponents, WorldBoundsCoverThePrimitiveUnderTheTransform) {
  TestWorld w;
  GameObject* go = w.Create("Box");
  auto* r = go->AddComponent<MeshRenderer>();
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale({2, 1, 1});
  // The doubled local x therefore widens the bounds along world z, while local z, unscaled, gives
  // the extent along world x.
  go->transform()->SetRotation(math::Euler(0, 90, 0));  // local x now runs along world z

  struct Case {
    Primitive primitive;
    Vec3 size;
    Vec3 center;
    Vec3 min, max;
  };
  // Expected bounds are worked out by hand around x = 10. The box is 1, 2, 3 in size: its x
  // becomes 2 and lands on world z as -1..1, and its z of 3 lands on world x as 8.5..11.5. The
  // sphere takes its diameter from x alone, capsule and cylinder take diameter from x and height
  // from y, and the plane ignores y.
  const Case cases[] = {
      {Primitive::Box, {1, 2, 3}, {0, 0, 0}, {8.5f, -1, -1}, {11.5f, 1, 1}},
      {Primitive::Sphere, {1, 5, 5}, {0, 1, 0}, {9.5f, 0.5f, -1}, {10.5f, 1.5f, 1}},
      {Primitive::Capsule, {0.5f, 2, 0}, {0, 0, 0}, {9.75f, -1, -0.5f}, {10.25f, 1, 0.5f}},
      {Primitive::Capsule, {2, 1, 0}, {0, 0, 0}, {9, -1, -2}, {11, 1, 2}},  // never shorter than wide
      {Primitive::Cylinder, {1, 4, 0}, {0, 0, 0}, {9.5f, -2, -1}, {10.5f, 2, 1}},
      {Primitive::Plane, {4, 9, 2}, {0, 0, 0}, {9, 0, -4}, {11, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.primitive));
    r->primitive = c.primitive;
    r->size = c.size;
    r->center = c.center;
    // One renderer serves all the cases, so the bounds must come from the fields as they are now,
    // not from an earlier call.
    const Bounds b = r->worldBounds();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(b.min[k], c.min[k], 1e-4f) << "axis " << k;
      EXPECT_NEAR(b.max[k], c.max[k], 1e-4f) << "axis " << k;
    }
  }
}

TEST(RenderComponents, MainCameraPrefersTheTagThenDepth) {
  TestWorld w;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* low = w.Create("Low")->AddComponent<Camera>();
  auto* high = w.Create("High")->AddComponent<Camera>();
  high->depth = 5;
  EXPECT_EQ(Camera::main(), high);
  GameObject* tagged = w.Create("Main");
  tagged->tag = "MainCamera";
  auto* mainCam = tagged->AddComponent<Camera>();
  // A depth below both other cameras, so that only the tag can make this one win.
  mainCam->depth = -1;
  EXPECT_EQ(Camera::main(), mainCam);
  // A disabled camera is passed over even with the tag, and the choice falls back to the highest
  // depth, 5.
  mainCam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), high);
  EXPECT_EQ(mainCam->fieldOfView, 60.0f);
  EXPECT_FLOAT_EQ(low->nearClip, 0.1f);
  EXPECT_FLOAT_EQ(low->farClip, 500.0f);
}

TEST(RenderComponents, CameraProjectsAndCastsRaysInWindowPixels) {
  TestWorld w;
  GameObject* go = w.Create("Cam");
  auto* cam = go->AddComponent<Camera>();
  go->transform()->SetPosition({0, 2, -10});
  go->transform()->SetRotation(math::Euler(0, 0, 0));  // looking along +Z
  // The screen size is shared by all cameras and must be set before projecting, since the pixel
  // values below depend on it.
  Camera::SetScreenSize({1280, 720});

  // The point lies on the view axis, so it lands at 1280 / 2 and 720 / 2. The z of the result is
  // the distance in front of the camera, from -10 to 0, not a pixel value.
  const Vec3 centre = cam->WorldToScreenPoint({0, 2, 0});
  EXPECT_NEAR(centre.x, 640, 1e-3f);
  EXPECT_NEAR(centre.y, 360, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  // Up and right on screen: y shrinks (origin top-left), x grows.
  const Vec3 upRight = cam->WorldToScreenPoint({1, 3, 0});
  EXPECT_GT(upRight.x, 640);
  EXPECT_LT(upRight.y, 360);
  // Ten units behind the camera: the negative z is what tells such a point from a visible one.
  EXPECT_LT(cam->WorldToScreenPoint({0, 2, -20}).z, 0);

  // A ray through a projected point passes through the world point again.
  const Vec3 target(3, -1, 7);
  const Vec3 px = cam->WorldToScreenPoint(target);
  const Ray ray = cam->ScreenPointToRay({px.x, px.y});
  // Measured from the ray's own origin, so the check holds wherever along the line of sight the
  // ray starts. Two unit vectors with a dot product of 1 point the same way.
  const Vec3 toTarget = glm::normalize(target - ray.origin);
  EXPECT_NEAR(glm::dot(ray.direction, toTarget), 1.0f, 1e-5f);

  // The vertical field of view spans the screen height.
  cam->fieldOfView = 90;
  const Vec3 top = cam->WorldToScreenPoint({0, 2 + 10, 0});  // tan(45) * 10 above the axis
  EXPECT_NEAR(top.y, 0, 1e-2f);
}

TEST(RenderComponents, ParticleBurstsRunOnGameTimeAndFade) {
  TestWorld w;
  GameObject* go = w.Create("Blood");
  go->transform()->SetPosition({0, 1.25f, 0});
  auto* burst = go->AddComponent<ParticleBurst>();  // plays on enable
  // Without gravity the particles fly straight, so their distance from the start can be bounded by
  // speed times age.
  burst->gravity = 0;
  EXPECT_TRUE(burst->isPlaying());
  EXPECT_EQ(burst->particleCount(), burst->count);

  const float start = Time::time;
  const auto& bursts = burst->Bursts(start);
  ASSERT_EQ(bursts.size(), 1u);
  // Copied out, so the samples below use the same burst whatever happens to the list.
  const ParticleBurst::Burst b = bursts.front();
  int alive = 0;
  for (int k = 0; k < b.count; ++k) {
    ParticleBurst::Particle p;
    if (!burst->Sample(b, k, start + 0.3f, p)) continue;
    ++alive;
    const float dist = glm::distance(p.position, Vec3(0, 1.25f, 0));
    EXPECT_LE(dist, burst->speed * 0.3f + 1e-4f);
    // Launch speeds may vary between 40% and 100% of speed, so after 0.3 s a particle is between
    // 0.12 and 0.3 times speed away.
    EXPECT_GE(dist, burst->speed * 0.4f * 0.3f - 1e-4f);
    EXPECT_GT(p.age01, 0);
    EXPECT_LT(p.age01, 1);
  }
  EXPECT_EQ(alive, b.count);  // every particle lives at least 60% of the lifetime

  ParticleBurst::Particle p;
  // The end is exclusive: at exactly the full lifetime a particle is already gone.
  EXPECT_FALSE(burst->Sample(b, 0, start + burst->lifetime, p));
  w.StepSeconds(burst->lifetime + 0.1);
  EXPECT_FALSE(burst->isPlaying());
  EXPECT_TRUE(burst->Bursts(Time::time).empty());

  // The number passed in replaces the component's own count, and the finished burst adds nothing
  // to the total.
  burst->Emit(5);
  EXPECT_EQ(burst->particleCount(), 5);
  burst->SetEnabled(false);
  EXPECT_FALSE(burst->isPlaying());
}

TEST(RenderComponents, NarrowConeKeepsParticlesAlongForward) {
  TestWorld w;
  GameObject* go = w.Create("Spray");
  go->transform()->SetRotation(math::Euler(0, 90, 0));  // +Z now points along world +X
  auto* burst = go->AddComponent<ParticleBurst>();
  burst->playOnEnable = false;
  // The spread is the largest angle from forward, not the full width of the cone.
  burst->spread = 10;
  burst->gravity = 0;
  burst->Play();
  const auto b = burst->Bursts(Time::time).front();
  for (int k = 0; k < b.count; ++k) {
    ParticleBurst::Particle p;
    ASSERT_TRUE(burst->Sample(b, k, Time::time + 0.1f, p));
    // The object stands at the origin, so a particle's position is also its direction of flight.
    // The extra 0.01 degrees is for rounding.
    EXPECT_LE(math::Angle(glm::normalize(p.position), Vec3(1, 0, 0)), 10.01f);
  }
}

TEST(RenderComponents, TrailKeepsItsLengthInSeconds) {
  TestWorld w;
  GameObject* go = w.Create("Trail");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.25f;
  trail->minVertexDistance = 0.1f;
  for (int frame = 0; frame < 60; ++frame) {
    // Each move of 0.5 is well over the minimum vertex distance of 0.1, so every frame earns a
    // point of its own.
    go->transform()->SetPosition({frame * 0.5f, 0, 0});
    trail->Record(frame / 60.0f);
  }
  const auto& pts = trail->points();
  ASSERT_FALSE(pts.empty());
  EXPECT_LE(pts.back().time - pts.front().time, 0.25f + 1e-5f);
  // Points come one frame apart, so the kept span may fall short of 0.25 s by up to one frame, but
  // no more.
  EXPECT_GE(pts.back().time - pts.front().time, 0.25f - 1.0f / 60.0f);
  EXPECT_EQ(pts.back().position, Vec3(59 * 0.5f, 0, 0));

  // Standing still moves only the head point.
  const int n = trail->pointCount();
  trail->Record(1.0f + 0.001f);
  trail->Record(1.0f + 0.002f);
  // The two records lie closer together than the minimum distance, so they may add one point
  // between them, not two.
  EXPECT_LE(trail->pointCount(), n + 1);

  trail->emitting = false;
  // By now every old point is far past 0.25 s, and with emitting off no new head point replaces
  // them.
  trail->Record(5.0f);
  EXPECT_EQ(trail->pointCount(), 0);
}

TEST(RenderComponents, OrbitMotionCirclesItsStartFacingAlong) {
  TestWorld w;
  GameObject* go = w.Create("Orb");
  go->transform()->SetPosition({5, 1, 0});
  auto* orbit = go->AddComponent<OrbitMotion>();
  orbit->radius = 2;
  orbit->degreesPerSecond = 90;
  Vec3 last = go->transform()->position();
  for (int frame = 0; frame < 90; ++frame) {
    w.Step();
    const Vec3 p = go->transform()->position();
    // The circle's centre is where the object stood at the start, so the distance to it must stay
    // at the radius.
    EXPECT_NEAR(glm::distance(p, Vec3(5, 1, 0)), 2.0f, 1e-4f);
    // The first step jumps from the centre out onto the circle, which is no movement along it, so
    // the heading is checked from the second step on.
    if (frame > 0) {
      EXPECT_GT(glm::dot(go->transform()->forward(), p - last), 0);
    }
    last = p;
  }
}

TEST(RenderComponents, SceneDataReachesEveryField) {
  TestWorld w;
  struct FieldCase {
    const char* type;
    const char* field;
    Value value;
  };
  const FieldCase cases[] = {
      {"MeshRenderer", "primitive", Value::Int(2)},
      {"MeshRenderer", "size", Value::Vector({1, 2, 3})},
      {"MeshRenderer", "center", Value::Vector({0, 1, 0})},
      {"MeshRenderer", "color", Value::Vector({0.5f, 0.25f, 1, 1})},
      {"MeshRenderer", "castShadows", Value::Bool(false)},
      {"MeshRenderer", "enabled", Value::Bool(false)},
      {"Camera", "fieldOfView", Value::Float(80)},
      {"Camera", "depth", Value::Float(2)},
      {"Light", "intensity", Value::Float(1.5)},
      {"RenderSettings", "fogDensity", Value::Float(0.05)},
      {"RenderSettings", "skyColor", Value::Vector({0.1f, 0.2f, 0.3f, 1})},
      {"ParticleBurst", "lifetime", Value::Float(1.5)},
      {"TrailRenderer", "time", Value::Float(0.1)},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    const TypeInfo* type = TypeRegistry::Find(c.type);
    ASSERT_NE(type, nullptr);
    GameObject* go = w.Create(c.type);
    // Built from the type name through the registry, with no C++ type named, so a type missing
    // from the registry fails here.
    Component* comp = go->Attach(type->factory());
    std::string err;
    ASSERT_TRUE(TypeRegistry::SetField(*comp, c.field, c.value, err)) << err;
    Value back;
    ASSERT_TRUE(TypeRegistry::GetField(*comp, c.field, back, err)) << err;
    EXPECT_TRUE(Same(back, c.value));
  }
}

TEST(RenderComponents, SettingsFallBackToDefaults) {
  TestWorld w;
  // Read while no settings component exists, so this is the fallback that must return once the
  // component is disabled.
  const Color defaultSky = RenderSettings::Current().skyColor;
  auto* s = w.Create("Look")->AddComponent<RenderSettings>();
  s->skyColor = {1, 0, 0, 1};
  EXPECT_EQ(RenderSettings::Current().skyColor, (Color{1, 0, 0, 1}));
  s->SetEnabled(false);
  EXPECT_EQ(RenderSettings::Current().skyColor, defaultSky);
  EXPECT_EQ(Light::sun(), nullptr);
  auto* sun = w.Create("Sun")->AddComponent<Light>();
  EXPECT_EQ(Light::sun(), sun);
}

}  // namespace
}  // namespace kage

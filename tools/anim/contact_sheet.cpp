// kage_contact_sheet: renders a clip on the mannequin as a strip of frames,
// so a move can be reviewed without playing the game.
//
//   kage_contact_sheet assets/anim/hero/punch1.clip.json out.png [--frames 8] [--view side|front|both]
//                      [--prop none|sword|bow]
//
// Side view looks at the figure's right side (he faces right); front view
// faces him. Left limbs are tinted blue, right limbs red. Root motion moves
// the figure inside its cell; the tick on the ground marks where he started.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/runtime.h"
#include "engine/platform/screenshot.h"
#include "engine/render/mesh_renderer.h"
#include "sheet_raster.h"

namespace kage {
namespace {

using sheet::Rgb;

constexpr float kScale = 100.0f;  // pixels per metre
constexpr int kBand = 22;         // title band, pixels
// With the ground 240 pixels down, a row leaves 2.4 m above it and 30 pixels below.
constexpr int kRowHeight = 270;
constexpr float kGroundFromTop = 240.0f;

struct Options {
  std::string clip, out;
  int frames = 8;
  std::string view = "side";
  std::string prop;  // empty: by the clip's file name
};

// One primitive of the posed figure in world space.
struct Prim {
  bool box = false;
  std::array<Vec3, 8> corners{};  // a box: corner i has +x when bit 0 is set, +y bit 1, +z bit 2
  Vec3 a{0.0f}, b{0.0f};          // otherwise a stadium from a to b
  float radius = 0.0f;
  Rgb color{1, 1, 1};
};

// The three methods must agree on one camera. Side looks from +X with +Z to the right; front looks
// from +Z, where his right (+X) appears on the viewer's left, hence the minus. Depth grows toward
// the camera, which is the order DepthList sorts by.
struct View {
  bool side;
  Vec2 Project(const Vec3& p) const { return side ? Vec2(p.z, p.y) : Vec2(-p.x, p.y); }
  float Depth(const Vec3& p) const { return side ? p.x : p.z; }
  Vec3 toCamera() const { return side ? Vec3(1, 0, 0) : Vec3(0, 0, 1); }
};

// Blends 60% of the mesh colour with 40% of the side's colour, chosen by the name's prefix. White
// on "leftHand" becomes (0.7, 0.78, 0.98); a name with neither prefix keeps its colour.
Rgb Tint(const Color& c, const std::string& bone) {
  Rgb out{c.r, c.g, c.b};
  const Rgb to = bone.rfind("left", 0) == 0 ? Rgb{0.25f, 0.45f, 0.95f} : Rgb{0.95f, 0.3f, 0.25f};
  if (bone.rfind("left", 0) == 0 || bone.rfind("right", 0) == 0) {
    out.r = out.r * 0.6f + to.r * 0.4f;
    out.g = out.g * 0.6f + to.g * 0.4f;
    out.b = out.b * 0.6f + to.b * 0.4f;
  }
  return out;
}

// Walks the hierarchy depth first and stores world-space copies, so a gathered frame stays as it
// was when the animator moves on. `bone` is the owner passed down by the parent; a "face" object
// takes it over, so it is tinted like the bone it hangs on.
void Gather(Transform* t, const std::string& bone, std::vector<Prim>& out) {
  const std::string name = t->gameObject()->name;
  const std::string owner = name == "face" ? bone : name;
  if (auto* mr = t->gameObject()->GetComponent<MeshRenderer>()) {
    Prim p;
    p.color = Tint(mr->color, owner);
    // The absolute value keeps half-sizes positive for a mirrored mesh. A negative radius would
    // make DepthList treat the stadium as a polygon.
    const Vec3 e = glm::abs(mr->size) * 0.5f;
    if (mr->primitive == Primitive::Box) {
      p.box = true;
      for (int i = 0; i < 8; ++i)
        p.corners[static_cast<size_t>(i)] = t->TransformPoint(
            mr->center + Vec3(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z));
    } else if (mr->primitive != Primitive::Plane) {
      p.radius = e.x;
      // The straight part is the half-height less the round cap. A capsule of size 0.1 by 0.4 has
      // radius 0.05 and half 0.15, so the caps end at 0.2. A sphere, or a capsule shorter than it
      // is wide, collapses to a circle.
      const float half = mr->primitive == Primitive::Sphere ? 0.0f : std::max(0.0f, e.y - e.x);
      p.a = t->TransformPoint(mr->center - Vec3(0, half, 0));
      p.b = t->TransformPoint(mr->center + Vec3(0, half, 0));
    }
    out.push_back(p);
  }
  for (int i = 0; i < t->childCount(); ++i) Gather(t->GetChild(i), owner, out);
}

// Returns the first match, parents before children, or nullptr when no object has the name.
Transform* FindBone(Transform* t, const std::string& name) {
  if (t->gameObject()->name == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* f = FindBone(t->GetChild(i), name)) return f;
  return nullptr;
}

// The sword along the right hand's +Z, the bow along the left hand's, gripped mid-hand.
void AddProp(Transform* root, const std::string& prop, std::vector<Prim>& out) {
  Transform* hand = FindBone(root, prop == "sword" ? "rightHand" : "leftHand");
  // A figure without that hand is drawn without the prop; this is not an error.
  if (!hand) return;
  const Vec3 grip = hand->TransformPoint(Vec3(0, -0.065f, 0));
  const Vec3 along = hand->TransformDirection(Vec3(0, 0, 1));
  Prim p;
  if (prop == "sword") {
    p.a = grip - along * 0.12f, p.b = grip + along * 0.85f, p.radius = 0.015f, p.color = {0.82f, 0.84f, 0.9f};
  } else {
    p.a = grip - along * 0.6f, p.b = grip + along * 0.6f, p.radius = 0.018f, p.color = {0.55f, 0.35f, 0.15f};
  }
  out.push_back(p);
}

// Only queues shapes in `list`; the caller draws them. `origin` is the pixel where the world
// origin lands, so root motion shows up as an offset from it.
void DrawFigure(const std::vector<Prim>& prims, const View& v, Vec2 origin, sheet::DepthList& list) {
  // Neighbouring corners in a row differ in one bit, so each quad runs around its face without
  // crossing itself. The winding varies between rows, which is fine because normals come from
  // centres and Canvas::Polygon accepts either direction.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  // The light is tied to the camera, from above and a little to one side, so both views get
  // similar shading.
  const Vec3 light = glm::normalize(v.toCamera() + Vec3(0, 0.8f, 0) + (v.side ? Vec3(0, 0, 0.3f) : Vec3(0.3f, 0, 0)));
  auto px = [&](const Vec3& p) {
    const Vec2 s = v.Project(p);
    // World y points up while pixel rows count down, hence the subtraction.
    return Vec2(origin.x + s.x * kScale, origin.y - s.y * kScale);
  };
  for (const Prim& p : prims) {
    if (!p.box) {
      list.AddStadium(px(p.a), px(p.b), p.radius * kScale, v.Depth((p.a + p.b) * 0.5f), p.color);
      continue;
    }
    Vec3 mid(0.0f);
    for (const Vec3& c : p.corners) mid += c * 0.125f;
    for (const auto& f : kFaces) {
      Vec3 fc(0.0f);
      std::vector<Vec2> pts;
      for (int i : f) fc += p.corners[static_cast<size_t>(i)] * 0.25f, pts.push_back(px(p.corners[static_cast<size_t>(i)]));
      // The line from the box's centre to the face's centre points outward whatever the winding.
      const Vec3 n = glm::normalize(fc - mid);
      // Drops faces turned away or seen edge-on, so the far side of a box can't be sorted over its
      // near side.
      if (glm::dot(n, v.toCamera()) <= 0.0f) continue;
      // Ranges from 0.55 for a face turned from the light to 1.0 for one facing it.
      const float shade = 0.55f + 0.45f * std::max(0.0f, glm::dot(n, light));
      list.AddPolygon(std::move(pts), v.Depth(fc), {p.color.r * shade, p.color.g * shade, p.color.b * shade});
    }
  }
}

std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Loads the clip, poses and captures all frames first, then lays out and draws the sheet. The two
// passes are needed because the cell size depends on how far the figure travels over the whole
// clip. Returns 0, or 1 after printing an error.
int Run(const Options& o) {
  // Paths are given from the repository root; assets resolve below assets/.
  const std::filesystem::path clipPath = std::filesystem::absolute(o.clip);
  // Climbs to the nearest folder called assets; the root test ends the climb, since a root is its
  // own parent. For /r/assets/anim/hero/punch1.clip.json it stops at /r/assets, and rel becomes
  // anim/hero/punch1.clip.json.
  std::filesystem::path assetRoot = clipPath.parent_path();
  while (!assetRoot.empty() && assetRoot.filename() != "assets" && assetRoot != assetRoot.root_path())
    assetRoot = assetRoot.parent_path();
  if (assetRoot.filename() != "assets") {
    std::fprintf(stderr, "kage_contact_sheet: %s is not below an assets folder\n", o.clip.c_str());
    return 1;
  }
  // The generic form uses forward slashes on every platform. The path is pasted into JSON text
  // below, where a backslash would start an escape.
  const std::string rel = std::filesystem::relative(clipPath, assetRoot).generic_string();
  RuntimeOptions ro;
  ro.assetRoot = assetRoot;
  Runtime runtime(ro);

  std::string err;
  // Each load runs only if the one before succeeded, so a null controller stands for a failure
  // anywhere in the chain and one check covers all three.
  auto clip = Assets::Load<AnimationClip>(rel, &err);
  auto figureTemplate = clip ? Assets::Load<Template>("templates/mannequin.json", &err) : nullptr;
  auto controller = figureTemplate ? AnimatorController::LoadFromText(
                                         R"({"layers": [{"name": "Base", "states": [{"name": "Show", "clip": ")" +
                                             rel + R"("}]}]})",
                                         "sheet.controller.json", err)
                                   : nullptr;
  if (!controller) {
    std::fprintf(stderr, "kage_contact_sheet: %s\n", err.c_str());
    return 1;
  }
  GameObject* figure = Instantiate(*figureTemplate);
  auto* animator = figure->AddComponent<Animator>();
  // Root motion has to reach the figure's transform, because reach and rise are measured there.
  animator->applyRootMotion = true;
  animator->SetController(controller);

  // Two stems strip two extensions: punch1.clip.json becomes punch1.
  const std::string stem = std::filesystem::path(rel).stem().stem().string();
  // An explicit --prop wins, "none" included. Otherwise "sword" or "bow" may stand anywhere in the
  // name, but "slash" only at its start.
  const std::string prop = !o.prop.empty()                                                   ? o.prop
                           : stem.find("sword") != std::string::npos || stem.rfind("slash", 0) == 0 ? "sword"
                           : stem.find("bow") != std::string::npos                                  ? "bow"
                                                                                                    : "none";
  const int n = std::max(1, o.frames);
  const float length = std::max(clip->length, 1e-3f);
  std::vector<std::vector<Prim>> frames;
  std::vector<float> times;
  float t = 0.0f, reach = 0.0f, rise = 0.0f;
  for (int i = 0; i < n; ++i) {
    // A loop's end equals its start, so it is divided by n to avoid showing that pose twice. For
    // one second and four frames a loop samples 0, 0.25, 0.5, 0.75, and a one-shot 0, 0.33, 0.67,
    // 1. A single frame skips the division by zero.
    const float at = n == 1 ? 0.0f : length * static_cast<float>(i) / static_cast<float>(clip->loop ? n : n - 1);
    while (t < at - 1e-5f) {
      // Advances in steps of at most 1/120 s and shortens the last one to land on the sample time.
      // `t` carries over between frames, so the clip is played through once, forwards.
      const float dt = std::min(1.0f / 120.0f, at - t);
      animator->Step(dt);
      t += dt;
    }
    if (i == 0) animator->Step(0.0f);  // writes the first pose
    std::vector<Prim> prims;
    Gather(figure->transform(), "", prims);
    if (prop != "none") AddProp(figure->transform(), prop, prims);
    // Both start at zero and only grow, so they end as the largest forward or backward travel and
    // the highest climb of the captured frames.
    reach = std::max(reach, std::abs(figure->transform()->position().z));
    rise = std::max(rise, figure->transform()->position().y);
    frames.push_back(std::move(prims));
    times.push_back(at);
  }

  std::vector<View> views;
  // "both" passes both tests, with the side view first; the row labels below count on that order.
  if (o.view != "front") views.push_back({true});
  if (o.view != "side") views.push_back({false});
  // At least 2 m wide; a reach of 1 m gives 2.6 m, about 260 pixels.
  const int cell = static_cast<int>((std::max(2.0f, reach + 1.6f)) * kScale);
  const int rows = static_cast<int>(views.size());
  // A move that rises by root motion (a vault, a scramble) gets a taller row, so he stays in frame.
  const int extra = static_cast<int>(rise * kScale);
  const int rowHeight = kRowHeight + extra;
  sheet::Canvas canvas(cell * n, kBand + rows * rowHeight, {0.93f, 0.93f, 0.9f});
  canvas.Rect(0, 0, canvas.width(), kBand, {0.2f, 0.22f, 0.26f});
  canvas.Text(6, 5, stem + "  length " + Fixed(clip->length) + (clip->loop ? " loop" : "") +
                        (prop != "none" ? "  prop " + prop : ""), 2, {1, 1, 1});
  sheet::DepthList list;
  for (int r = 0; r < rows; ++r) {
    const int top = kBand + r * rowHeight;
    // The extra height goes above the ground line, so the strip below it stays the same.
    const float ground = static_cast<float>(top + extra) + kGroundFromTop;
    for (int i = 0; i < n; ++i) {
      const int x0 = i * cell;
      // The side view starts him 0.7 m from the left edge, leaving most of the cell for forward
      // travel. The front view doesn't show movement along Z, so he is centred.
      const float start = views[static_cast<size_t>(r)].side ? static_cast<float>(x0) + 0.7f * kScale
                                                              : static_cast<float>(x0) + 0.5f * cell;
      canvas.Rect(x0, static_cast<int>(ground), x0 + cell, static_cast<int>(ground) + 3, {0.45f, 0.42f, 0.38f});
      canvas.Rect(static_cast<int>(start) - 1, static_cast<int>(ground) - 6, static_cast<int>(start) + 1,
                  static_cast<int>(ground), {0.45f, 0.42f, 0.38f});
      canvas.Rect(x0 + cell - 1, top, x0 + cell, top + rowHeight, {0.7f, 0.7f, 0.68f});
      canvas.Text(x0 + 5, top + 5, Fixed(times[static_cast<size_t>(i)]) + (r == 0 ? "" : " front"), 2,
                  {0.2f, 0.2f, 0.25f});
      DrawFigure(frames[static_cast<size_t>(i)], views[static_cast<size_t>(r)], Vec2(start, ground), list);
      // Drawing once per cell also empties the list, so depths are compared within one figure
      // only.
      list.Draw(canvas);
    }
  }
  if (!Screenshot::WritePng(o.out, canvas.rgba(), canvas.width(), canvas.height(), err)) {
    std::fprintf(stderr, "kage_contact_sheet: %s\n", err.c_str());
    return 1;
  }
  std::printf("%s\n", o.out.c_str());
  return 0;
}

}  // namespace
}  // namespace kage

// Returns 2 for bad usage, otherwise whatever Run returns.
int main(int argc, char** argv) {
  kage::Options o;
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An unknown flag, or one missing its value, ends up in `plain`. Next to the two paths it
    // makes three entries, which brings up the usage text.
    const bool hasValue = i + 1 < argc;
    if (a == "--frames" && hasValue) {
      // Text that isn't a number becomes 0, which the check for at least one frame rejects.
      o.frames = std::atoi(argv[++i]);
    } else if (a == "--view" && hasValue) {
      o.view = argv[++i];
    } else if (a == "--prop" && hasValue) {
      o.prop = argv[++i];
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() != 2 || o.frames < 1 || (o.view != "side" && o.view != "front" && o.view != "both")) {
    std::fprintf(stderr,
                 "usage: kage_contact_sheet CLIP.clip.json OUT.png [--frames N] [--view side|front|both] "
                 "[--prop none|sword|bow]\n");
    return 2;
  }
  o.clip = plain[0];
  o.out = plain[1];
  return kage::Run(o);
}

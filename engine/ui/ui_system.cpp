#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/engine_modules.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tween_runner.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_icon_atlas.h"
#include "engine/ui/ui_overlay.h"

namespace kage {

namespace {
std::vector<UiSystem*>& LiveSystems() {
  static std::vector<UiSystem*> systems;
  return systems;
}

// Pointer events become widget input before the input system reads its queue,
// so a stick drag or an on-screen button counts in the same frame.
class UiPointerStage : public EngineSystem {
 public:
  void BeginFrame() override {
    UiSystem* ui = UiSystem::Current();
    if (!ui) return;
    if (const Window* w = Window::Current()) ui->SetMousePoint(w->MousePoint());
    ui->ProcessPointers();
  }
};

[[maybe_unused]] const bool kRegistered =
    RegisterEngineModule({"ui", 200, [](ModuleContext&) { return std::make_unique<UiSystem>(); }}) &&
    RegisterEngineModule({"ui-pointer", -150, [](ModuleContext&) { return std::make_unique<UiPointerStage>(); }});

bool Live(const UiElement* e) { return e->isActiveAndEnabled() && !e->IsMarkedForDestroy(); }

// Every element under t, in hierarchy order, nested canvases left to their own walk.
// An element lives only while its whole chain of objects is active, so live
// ones are picked at each use and the list does not follow activation.
void CollectElements(Transform* t, std::vector<UiElement*>& out) {
  for (const auto& c : t->gameObject()->components())
    if (auto* e = dynamic_cast<UiElement*>(c.get())) out.push_back(e);
  for (Transform* child : t->children())
    if (!child->gameObject()->GetComponent<Canvas>()) CollectElements(child, out);
}

// Stable and in place: a handful of canvases, nearly always in order already.
void SortCanvases(std::vector<Canvas*>& list) {
  auto before = [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->enableSequence() < b->enableSequence();
  };
  for (size_t k = 1; k < list.size(); ++k)
    for (size_t j = k; j > 0 && before(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
}

UiElement* HitNode(Transform* t, Vec2 p) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return nullptr;
  const auto& children = t->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->gameObject()->GetComponent<Canvas>()) continue;
    if (UiElement* hit = HitNode(*it, p)) return hit;
  }
  for (const auto& c : go->components()) {
    auto* e = dynamic_cast<UiElement*>(c.get());
    if (!e || !e->raycastTarget || !e->isActiveAndEnabled() || e->IsMarkedForDestroy()) continue;
    if (const RectTransform* r = e->rect(); r && r->ContainsScreenPoint(p)) return e;
  }
  return nullptr;
}

// The element that takes a press landing on hit: the nearest handler up the hierarchy.
UiElement* HandlerFor(UiElement* hit) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject()->components())
      if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->HandlesPointer() && e->isActiveAndEnabled()) return e;
    if (t->gameObject()->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

void LayoutNode(Transform* t, const UiAffine& parentToScreen, Vec2 parentSize, float parentRotation,
                float screenHeight) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  UiAffine self = parentToScreen;
  Vec2 size = parentSize;
  float rotation = parentRotation;
  if (RectTransform* rt = go->GetComponent<RectTransform>()) {
    const Vec2 aMin = parentSize * rt->anchorMin;
    const Vec2 aMax = parentSize * rt->anchorMax;
    size = (aMax - aMin) + rt->sizeDelta;
    const Vec3 lp = t->localPosition();
    const Vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition + Vec2(lp.x, lp.y);
    // Most elements are not turned: no Euler angles and no trigonometry for them.
    const Quat q = t->localRotation();
    float angle = 0.0f;
    Vec2 rx(1.0f, 0.0f), ry(0.0f, 1.0f);
    if (q != Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
      angle = math::ToEuler(q).z;
      if (angle > 180.0f) angle -= 360.0f;
      const float rad = angle * math::kDeg2Rad;
      rx = {std::cos(rad), std::sin(rad)};
      ry = {-std::sin(rad), std::cos(rad)};
    }
    const Vec3 s = t->localScale();
    UiAffine local;
    local.ax = rx * s.x;
    local.ay = ry * s.y;
    local.b = pivotPos - local.ApplyVector(size * rt->pivot);
    self = parentToScreen * local;
    rotation = parentRotation + angle;
    const Vec2 scale(glm::length(self.ax), glm::length(self.ay));
    rt->SetParentToScreen(parentToScreen);
    rt->SetLayout(pivotPos - size * rt->pivot, size, self, rotation, scale, screenHeight);
  }
  for (Transform* child : t->children())
    if (!child->gameObject()->GetComponent<Canvas>()) LayoutNode(child, self, size, rotation, screenHeight);
}
}  // namespace

UiSystem::UiSystem() : tweens_(std::make_unique<TweenRunner>()) { LiveSystems().push_back(this); }

UiSystem::~UiSystem() {
  std::erase(LiveSystems(), this);
  for (Canvas* c : canvases_) c->system_ = nullptr;
}

UiSystem* UiSystem::Current() {
  auto& systems = LiveSystems();
  return systems.empty() ? nullptr : systems.back();
}

void UiSystem::QueuePointer(const PointerEvent& e) { pointerQueue_.push_back(e); }

void UiSystem::SetScreenSize(int w, int h) {
  screen_ = {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

UiFont& UiSystem::font() { return UiFont::Default(); }
UiIconAtlas& UiSystem::icons() { return UiIconAtlas::Default(); }

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
  c->system_ = this;
  // A canvas nested in another one takes its subtree out of the outer list.
  GameObject::NoteStructureChange();
}

void UiSystem::RemoveCanvas(Canvas* c) {
  std::erase(canvases_, c);
  c->system_ = nullptr;
  GameObject::NoteStructureChange();
}

const std::vector<Canvas*>& UiSystem::Sorted() {
  sorted_.clear();
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && !c->IsMarkedForDestroy()) sorted_.push_back(c);
  SortCanvases(sorted_);
  return sorted_;
}

const std::vector<UiElement*>& UiSystem::CanvasElements(Canvas* c) {
  if (c->elementsVersion_ != GameObject::StructureVersion()) {
    c->elements_.clear();
    CollectElements(c->transform(), c->elements_);
    c->elementsVersion_ = GameObject::StructureVersion();
  }
  return c->elements_;
}

const std::vector<UiElement*>& UiSystem::Elements() {
  elements_.clear();
  for (Canvas* c : Sorted())
    for (UiElement* e : CanvasElements(c))
      if (Live(e)) elements_.push_back(e);
  return elements_;
}

void UiSystem::Layout() {
  for (Canvas* c : Sorted()) {
    const Vec2 ref = glm::max(c->referenceResolution, Vec2(1.0f));
    const float scale = std::max(std::min(screen_.x / ref.x, screen_.y / ref.y), 1e-4f);
    c->scaleFactor_ = scale;
    c->size_ = screen_ / scale;
    // Canvas units (y up, origin lower-left) to window pixels (y down).
    UiAffine root;
    root.ax = {scale, 0.0f};
    root.ay = {0.0f, -scale};
    root.b = {0.0f, screen_.y};
    Transform* t = c->transform();
    if (RectTransform* rt = c->GetComponent<RectTransform>()) {
      rt->SetParentToScreen(root);
      rt->SetLayout({0, 0}, c->size_, root, 0.0f, {scale, scale}, screen_.y);
    }
    for (Transform* child : t->children())
      if (!child->gameObject()->GetComponent<Canvas>()) LayoutNode(child, root, c->size_, 0.0f, screen_.y);
  }
}

UiElement* UiSystem::HitTest(Vec2 p) {
  const auto& canvases = Sorted();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (UiElement* hit = HitNode((*it)->transform(), p)) return hit;
  return nullptr;
}

UiElement* UiSystem::focused() const { return focus_.Get(); }
void UiSystem::SetFocus(UiElement* element) { focus_.Reset(element); }

void UiSystem::SetMousePoint(std::optional<Vec2> windowPoint) {
  // Only a move counts as mouse use: a mouse let go when a panel opens must not take the pad's focus.
  if (windowPoint && mousePoint_ && *windowPoint != *mousePoint_) padInUse_ = false;
  mousePoint_ = windowPoint;
}

UiElement* UiSystem::hovered() const { return hover_.Get(); }

void UiSystem::ProcessPointers() {
  if (pointerQueue_.empty()) return;
  Layout();
  const auto queue = std::move(pointerQueue_);
  pointerQueue_.clear();
  for (const PointerEvent& e : queue) {
    if (e.kind == PointerEvent::Kind::Down) padInUse_ = false;
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        PointerDown(e);
        break;
      case PointerEvent::Kind::Move:
        PointerMove(e);
        break;
      case PointerEvent::Kind::Up:
        PointerUp(e);
        break;
    }
  }
  const auto touched = std::move(touched_);
  touched_.clear();
  for (const auto& r : touched)
    if (UiElement* e = r.Get()) e->PointersDone();
}

void UiSystem::Touched(UiElement* e) {
  if (std::none_of(touched_.begin(), touched_.end(), [&](const Ref<UiElement>& r) { return r.Get() == e; }))
    touched_.emplace_back(e);
}

void UiSystem::PointerDown(const PointerEvent& e) {
  // A down for a pointer still held means its up was lost.
  if (std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == e.id; }))
    PointerUp({PointerEvent::Kind::Up, e.id, e.x, e.y});
  const Vec2 p(e.x, e.y);
  Press press{e.id, nullptr, p, p};
  UiElement* handler = HandlerFor(HitTest(p));
  // A non-interactable handler swallows the press: what lies beneath stays untouched.
  if (handler && handler->IsInteractable()) {
    press.element.Reset(handler);
    handler->PointerDown(e.id, p);
    Touched(handler);
  }
  presses_.push_back(press);
}

void UiSystem::PointerMove(const PointerEvent& e) {
  for (Press& p : presses_)
    if (p.pointer == e.id) {
      p.last = {e.x, e.y};
      if (UiElement* el = p.element.Get()) {
        el->PointerMove(e.id, p.last);
        Touched(el);
      }
    }
}

void UiSystem::PointerUp(const PointerEvent& e) {
  for (size_t k = 0; k < presses_.size(); ++k) {
    if (presses_[k].pointer != e.id) continue;
    const Press press = presses_[k];
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(k));
    if (UiElement* el = press.element.Get()) {
      const Vec2 p(e.x, e.y);
      const RectTransform* r = el->rect();
      el->PointerUp(e.id, p, r && r->ContainsScreenPoint(p));
      Touched(el);
    }
    return;
  }
}

void UiSystem::ElementGone(UiElement* e, bool destroying) {
  for (Press& p : presses_) {
    if (p.element.Get() != e) continue;
    p.element.Reset();
    if (!destroying) e->PointerCancel(p.pointer);
  }
  if (destroying) {
    std::erase_if(touched_, [&](const Ref<UiElement>& r) { return r.Get() == e; });
    if (focus_.Get() == e) focus_.Reset();
  }
}

bool UiSystem::Reachable(UiElement* e) {
  if (!e->IsNavigable()) return false;
  const RectTransform* r = e->rect();
  if (!r || !r->laidOut()) return false;
  // Covered elements (under a modal panel) are out of reach.
  return HandlerFor(HitTest(r->screenPivot())) == e ||
         HandlerFor(HitTest((r->screenMin() + r->screenMax()) * 0.5f)) == e;
}

std::vector<UiElement*> UiSystem::NavigationCandidates() {
  std::vector<UiElement*> out;
  for (UiElement* e : Elements())
    if (Reachable(e)) out.push_back(e);
  return out;
}

bool UiSystem::RefocusIfLost() {
  UiElement* focus = focus_.Get();
  if (focus && focus->isActiveAndEnabled() && !focus->IsMarkedForDestroy() && Reachable(focus)) return false;
  const auto candidates = NavigationCandidates();
  focus_.Reset(candidates.empty() ? nullptr : candidates.front());
  return true;
}

void UiSystem::NotePadUse(const InputSystem& in) {
  for (const InputEvent& e : in.AppliedEvents()) {
    switch (e.kind) {
      case InputEvent::Kind::PadButtonDown:
        padInUse_ = true;
        break;
      case InputEvent::Kind::PadStick:
        if (std::max(std::abs(e.x), std::abs(e.y)) > 0.5f) padInUse_ = true;
        break;
      case InputEvent::Kind::KeyDown:
      case InputEvent::Kind::MouseMove:
        padInUse_ = false;
        break;
      default:
        break;
    }
  }
}

void UiSystem::NavigateFocus() {
  InputSystem* in = Input::current;
  if (!in) return;
  const bool wasPadInUse = padInUse_;
  NotePadUse(*in);
  Vec2 dir(0.0f);
  if (in->GetPadButtonDown("dpup"))
    dir = {0, -1};
  else if (in->GetPadButtonDown("dpdown"))
    dir = {0, 1};
  else if (in->GetPadButtonDown("dpleft"))
    dir = {-1, 0};
  else if (in->GetPadButtonDown("dpright"))
    dir = {1, 0};
  const bool submit = in->GetPadButtonDown("a");
  if (dir == Vec2(0.0f) && !submit) return;
  Layout();
  // A press never acts on a focus the player has not seen: the first one after
  // other input, or onto a focus that had to move, only shows where it is.
  if (RefocusIfLost() || !wasPadInUse) return;
  UiElement* focus = focus_.Get();
  if (!focus) return;
  const auto candidates = NavigationCandidates();
  auto center = [](UiElement* e) { return (e->rect()->screenMin() + e->rect()->screenMax()) * 0.5f; };
  if (dir != Vec2(0.0f)) {
    if (dir.y == 0.0f && focus->Step(dir.x > 0 ? 1 : -1)) {
      // A slider took left/right.
    } else {
      const Vec2 from = center(focus);
      UiElement* best = nullptr;
      float bestScore = 0.0f;
      for (UiElement* c : candidates) {
        if (c == focus) continue;
        const Vec2 d = center(c) - from;
        const float along = glm::dot(d, dir);
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) best = c, bestScore = score;
      }
      if (best) focus = best;
    }
    focus_.Reset(focus);
  }
  if (submit) focus->Submit();
}

void UiSystem::BeginFrame() { NavigateFocus(); }

void UiSystem::PresentFrame() {
  tweens_->Advance(Time::deltaTime, Time::unscaledDeltaTime);
  const float dt = Time::unscaledDeltaTime;
  // A copy: a tick may change the hierarchy, and so the element lists.
  ticking_ = Elements();
  for (UiElement* e : ticking_) e->Tick(dt);
  UiOverlay::TickAll(dt);
  Layout();
  // A panel that opened this frame shows its focus (or hover) in this frame's picture.
  if (padInUse_) RefocusIfLost();
  hover_.Reset(mousePoint_ && !padInUse_ ? HandlerFor(HitTest(*mousePoint_)) : nullptr);
  UiOverlay::PlaceAll(*this);
  drawListStale_ = true;
  // The renderer reads the list every frame: build it with the frame, as it was laid out.
  if (drawListRead_) BuildDrawList();
  drawListRead_ = false;
}

const UiDrawList& UiSystem::drawList() {
  drawListRead_ = true;
  if (drawListStale_) BuildDrawList();
  return drawList_;
}

void UiSystem::BuildDrawList() {
  drawListStale_ = false;
  drawList_.Clear();
  // World-anchored markers lie under every canvas.
  UiOverlay::DrawAll(*this, drawList_);
  for (Canvas* c : Sorted())
    for (UiElement* e : CanvasElements(c)) {
      if (!Live(e)) continue;
      if (const RectTransform* r = e->rect(); r && r->laidOut()) {
        UiDrawContext ctx{drawList_, *r};
        e->Draw(ctx);
      }
    }
}

}  // namespace kage

// After each step: one scan of Bullet's manifolds, diffed against the last
// step, gives contact begins and trigger enter, stay and exit; they are sent
// once the step is over, in the order of the pairs' stable ids.
#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace kage {
namespace {

// Touching points only: a new pair needs one at distance <= 0; a known pair
// lasts while its manifold holds any point, so resting contacts do not flicker.
constexpr float kTouching = 0.0f;

// A body that covered more than its own thickness in the step (an arrow) is
// swept rather than stepped.
bool Swept(const Entry& e, float dt) {
  if (e.kind != EntryKind::Body || !e.body->body) return false;
  const float threshold = e.body->body->getCcdMotionThreshold();
  return threshold > 0.0f && glm::length(e.body->preVelocity) * dt > threshold;
}

// The solver stops or turns a swept body aside just short of what it meets;
// slow bodies keep to true touching.
bool PushedAcrossGap(const btManifoldPoint& pt) {
  return pt.getDistance() > kTouching && pt.getAppliedImpulse() > 0.0f;
}

template <typename Pair>
bool Contains(const std::vector<Pair>& sorted, const Pair& p) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), p, [](const Pair& a, const Pair& b) {
    return a.keyA != b.keyA ? a.keyA < b.keyA : a.keyB < b.keyB;
  });
  return it != sorted.end() && it->SameKey(p);
}

}  // namespace

PhysicsSystem::Pending& PhysicsSystem::NextPending() {
  if (pendingCount_ == pending_.size()) pending_.emplace_back();
  Pending& p = pending_[pendingCount_++];
  p.points.clear();
  p.bodyA = p.bodyB = nullptr;
  p.colliderA = p.colliderB = nullptr;
  return p;
}

void PhysicsSystem::FillCollision(Pending& p, size_t from, size_t end, bool gapped) {
  p.kind = Pending::Kind::Collision;
  const ContactPair& first = scanContacts_[from];
  for (size_t k = from; k < end; ++k) {
    const btPersistentManifold& m = *dispatcher_->getManifoldByIndexInternal(scanContacts_[k].manifold);
    const Entry& e0 = *EntryOf(m.getBody0());
    const Entry& e1 = *EntryOf(m.getBody1());
    const bool zeroIsA = e0.id == first.keyA;
    const Entry& ea = zeroIsA ? e0 : e1;
    const Entry& eb = zeroIsA ? e1 : e0;
    if (k == from) {
      if (ea.kind == EntryKind::Body) {
        p.bodyA = ea.body->ref;
        p.velocityA = ea.body->preVelocity;
      } else {
        p.colliderA = ea.collider->ref;
      }
      if (eb.kind == EntryKind::Body) {
        p.bodyB = eb.body->ref;
        p.velocityB = eb.body->preVelocity;
      } else {
        p.colliderB = eb.collider->ref;
      }
    }
    for (int j = 0; j < m.getNumContacts(); ++j) {
      const btManifoldPoint& pt = m.getContactPoint(j);
      if (pt.getDistance() > kTouching && !(gapped && PushedAcrossGap(pt))) continue;
      ColliderState* c0 = ColliderOf(e0, pt.m_index0);
      ColliderState* c1 = ColliderOf(e1, pt.m_index1);
      if (!c0 || !c1) continue;
      PointRecord r;
      r.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      r.normal = FromBt(pt.m_normalWorldOnB) * (zeroIsA ? 1.0f : -1.0f);
      r.separation = pt.getDistance();
      r.a = zeroIsA ? c0->ref : c1->ref;
      r.b = zeroIsA ? c1->ref : c0->ref;
      p.points.push_back(r);
    }
  }
}

// Held for a step: if the pair touches in the next one, it begins then as any
// other (an arrow stopped short goes on into the guard); if not, it was turned
// aside and begins late, but begins.
void PhysicsSystem::HoldNearMiss(size_t from, size_t end) {
  const size_t slot = holdingKeys_.size();
  holdingKeys_.push_back(scanContacts_[from]);
  if (holding_.size() <= slot) holding_.emplace_back();
  Pending& p = holding_[slot];
  p.points.clear();
  p.bodyA = p.bodyB = nullptr;
  p.colliderA = p.colliderB = nullptr;
  FillCollision(p, from, end, true);
}

// Takes the begin held for key, once, and sends it or drops it; false when none is held.
bool PhysicsSystem::TakeHeld(const ContactPair& key, bool send) {
  for (size_t k = 0; k < heldKeys_.size(); ++k) {
    if (!heldKeys_[k].SameKey(key) || heldKeys_[k].manifold < 0) continue;
    heldKeys_[k].manifold = -1;  // taken
    if (send) std::swap(NextPending(), held_[k]);
    return true;
  }
  return false;
}

void PhysicsSystem::ClipMove(BodyState& body, const btPersistentManifold& m, bool isBody0) {
  // The solver let each point close at most its gap over the step; whatever it
  // took from the approach beyond that came out of the move first.
  Vec3 mv = body.moveVelocity;
  for (int j = 0; j < m.getNumContacts(); ++j) {
    const btManifoldPoint& pt = m.getContactPoint(j);
    Vec3 n = FromBt(pt.m_normalWorldOnB);  // towards body 0
    if (!isBody0) n = -n;
    const float moveIn = -glm::dot(mv, n);
    if (moveIn <= 0.0f) continue;
    const float allowed = std::max(0.0f, pt.getDistance()) / lastDt_;
    const float excess = moveIn - glm::dot(body.preVelocity, n) - allowed;
    if (excess > 0.0f) mv += n * std::min(excess, moveIn);
  }
  body.moveVelocity = mv;
}

void PhysicsSystem::ScanTriggerManifold(const btPersistentManifold& m, const Entry& a, const Entry& b) {
  for (int j = 0; j < m.getNumContacts(); ++j) {
    const btManifoldPoint& pt = m.getContactPoint(j);
    ColliderState* ca = ColliderOf(a, pt.m_index0);
    ColliderState* cb = ColliderOf(b, pt.m_index1);
    if (!ca || !cb) continue;
    if (ca->id > cb->id) std::swap(ca, cb);
    TriggerPair t;
    t.keyA = ca->id;
    t.keyB = cb->id;
    t.distance = pt.getDistance();
    t.a = ca->ref;
    t.b = cb->ref;
    t.bodyA = ca->owner ? ca->owner->ref : Ref<Rigidbody>();
    t.bodyB = cb->owner ? cb->owner->ref : Ref<Rigidbody>();
    t.triggerA = ca->trigger;
    t.triggerB = cb->trigger;
    scanTriggers_.push_back(t);
  }
}

void PhysicsSystem::ScanManifolds() {
  scanTriggers_.clear();
  scanContacts_.clear();
  pendingCount_ = 0;
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold& m = *dispatcher_->getManifoldByIndexInternal(i);
    if (m.getNumContacts() == 0) continue;
    const Entry* a = EntryOf(m.getBody0());
    const Entry* b = EntryOf(m.getBody1());
    if (!a || !b) continue;
    if (a->kind == EntryKind::Trigger || b->kind == EntryKind::Trigger) {
      ScanTriggerManifold(m, *a, *b);
      continue;
    }
    if (a->kind == EntryKind::Body && a->body->moveVelocity != Vec3(0.0f)) ClipMove(*a->body, m, true);
    if (b->kind == EntryKind::Body && b->body->moveVelocity != Vec3(0.0f)) ClipMove(*b->body, m, false);
    ContactPair c;
    c.keyA = std::min(a->id, b->id);
    c.keyB = std::max(a->id, b->id);
    c.distance = std::numeric_limits<float>::max();
    const bool swept = Swept(*a, lastDt_) || Swept(*b, lastDt_);
    for (int j = 0; j < m.getNumContacts(); ++j) {
      const btManifoldPoint& pt = m.getContactPoint(j);
      c.distance = std::min(c.distance, pt.getDistance());
      c.pushed = c.pushed || (swept && PushedAcrossGap(pt));
    }
    c.manifold = i;
    scanContacts_.push_back(c);
  }

  // Contacts: one group per pair of objects (a compound has a manifold per child).
  std::sort(scanContacts_.begin(), scanContacts_.end());
  size_t kept = 0;
  for (size_t i = 0; i < scanContacts_.size();) {
    size_t end = i;
    float distance = std::numeric_limits<float>::max();
    while (end < scanContacts_.size() && scanContacts_[end].SameKey(scanContacts_[i]))
      distance = std::min(distance, scanContacts_[end++].distance);
    const ContactPair first = scanContacts_[i];
    const bool known = Contains(contacts_, first);
    if (known || distance <= kTouching) {
      if (!known) {
        TakeHeld(first, false);  // it touched after all: the begin is this one
        FillCollision(NextPending(), i, end, false);
      }
      scanContacts_[kept++] = first;
    } else if (TakeHeld(first, true)) {
      scanContacts_[kept++] = first;  // still near: known from now on
    } else if (std::any_of(scanContacts_.begin() + i, scanContacts_.begin() + end,
                           [](const ContactPair& c) { return c.pushed; })) {
      HoldNearMiss(i, end);
    }
    i = end;
  }
  scanContacts_.resize(kept);
  for (const ContactPair& key : heldKeys_) TakeHeld(key, true);  // gone from the scan: turned aside
  heldKeys_.swap(holdingKeys_);
  held_.swap(holding_);
  holdingKeys_.clear();
  contacts_.swap(scanContacts_);

  // Triggers: merge the points of each collider pair, then enter, stay, exit.
  std::sort(scanTriggers_.begin(), scanTriggers_.end());
  kept = 0;
  for (size_t i = 0; i < scanTriggers_.size();) {
    TriggerPair t = scanTriggers_[i++];
    while (i < scanTriggers_.size() && scanTriggers_[i].SameKey(t))
      t.distance = std::min(t.distance, scanTriggers_[i++].distance);
    if (t.distance <= kTouching || Contains(triggers_, t)) scanTriggers_[kept++] = t;
  }
  scanTriggers_.resize(kept);
  for (const TriggerPair& t : scanTriggers_)
    if (!Contains(triggers_, t)) {
      Pending& p = NextPending();
      p.kind = Pending::Kind::TriggerEnter;
      p.trigger = t;
    }
  for (const TriggerPair& t : scanTriggers_)
    if (Contains(triggers_, t)) {
      Pending& p = NextPending();
      p.kind = Pending::Kind::TriggerStay;
      p.trigger = t;
    }
  for (const TriggerPair& t : triggers_)
    if (!Contains(scanTriggers_, t)) {
      Pending& p = NextPending();
      p.kind = Pending::Kind::TriggerExit;
      p.trigger = t;
    }
  triggers_.swap(scanTriggers_);
}

namespace {

template <typename F>
void CallHook(Behaviour& b, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{} on {} threw: {}", hook, b.gameObject()->Path(), e.what());
  }
}

}  // namespace

void PhysicsSystem::Dispatch() {
  // Hooks may enable, disable, destroy or re-layer anything: the Bullet world is
  // not touched again until the next step, and every record is a weak handle.
  for (size_t i = 0; i < pendingCount_; ++i) {
    const Pending& p = pending_[i];
    if (p.kind == Pending::Kind::Collision) {
      SendCollision(p, true);
      SendCollision(p, false);
    } else {
      SendTrigger(p);
    }
  }
  pendingCount_ = 0;
}

void PhysicsSystem::SendCollision(const Pending& p, bool sideA) {
  const Ref<Rigidbody>& selfBody = sideA ? p.bodyA : p.bodyB;
  const Ref<Collider>& selfCollider = sideA ? p.colliderA : p.colliderB;
  Rigidbody* otherBody = (sideA ? p.bodyB : p.bodyA).Get();
  GameObject* receiver = selfBody ? selfBody->gameObject() : selfCollider ? selfCollider->gameObject() : nullptr;
  if (!receiver) return;
  Collision& c = collision_;
  c.contacts.clear();
  for (const PointRecord& r : p.points) {
    Collider* a = r.a.Get();
    Collider* b = r.b.Get();
    if (!a || !b) continue;
    ContactPoint cp;
    cp.point = r.point;
    cp.normal = sideA ? r.normal : -r.normal;
    cp.separation = r.separation;
    cp.thisCollider = sideA ? a : b;
    cp.otherCollider = sideA ? b : a;
    c.contacts.push_back(cp);
  }
  if (c.contacts.empty()) return;
  c.collider = c.contacts.front().otherCollider;
  c.rigidbody = otherBody;
  c.gameObject = otherBody ? otherBody->gameObject() : c.collider->gameObject();
  c.relativeVelocity = sideA ? p.velocityA - p.velocityB : p.velocityB - p.velocityA;
  hookTargets_.clear();
  for (const auto& comp : receiver->components())
    if (auto* b = comp->AsBehaviour()) hookTargets_.emplace_back(b);
  for (const Ref<Behaviour>& r : hookTargets_)
    if (Behaviour* b = r.Get(); b && b->isActiveAndEnabled())
      CallHook(*b, "OnCollisionEnter", [&] { b->OnCollisionEnter(c); });
}

void PhysicsSystem::SendTrigger(const Pending& p) {
  const TriggerPair& t = p.trigger;
  Collider* a = t.a.Get();
  Collider* b = t.b.Get();
  if (!a || !b) return;
  // The trigger's object and the other collider's body object hear of it.
  std::pair<Ref<GameObject>, Ref<Collider>> receivers[4];
  int n = 0;
  auto add = [&](GameObject* go, Collider* other) {
    if (!go) return;
    for (int k = 0; k < n; ++k)
      if (receivers[k].first.Get() == go && receivers[k].second.Get() == other) return;
    receivers[n++] = {Ref<GameObject>(go), Ref<Collider>(other)};
  };
  if (t.triggerA) {
    add(a->gameObject(), b);
    if (Rigidbody* rb = t.bodyB.Get()) add(rb->gameObject(), a);
  }
  if (t.triggerB) {
    add(b->gameObject(), a);
    if (Rigidbody* rb = t.bodyA.Get()) add(rb->gameObject(), b);
  }
  for (int k = 0; k < n; ++k) {
    const Ref<Collider>& other = receivers[k].second;
    GameObject* go = receivers[k].first.Get();
    if (!go) continue;
    hookTargets_.clear();
    for (const auto& comp : go->components())
      if (auto* beh = comp->AsBehaviour()) hookTargets_.emplace_back(beh);
    for (const Ref<Behaviour>& r : hookTargets_) {
      Behaviour* beh = r.Get();
      Collider* arg = other.Get();
      if (!beh || !arg || !beh->isActiveAndEnabled()) continue;
      switch (p.kind) {
        case Pending::Kind::TriggerEnter:
          CallHook(*beh, "OnTriggerEnter", [&] { beh->OnTriggerEnter(*arg); });
          break;
        case Pending::Kind::TriggerStay:
          CallHook(*beh, "OnTriggerStay", [&] { beh->OnTriggerStay(*arg); });
          break;
        case Pending::Kind::TriggerExit:
          CallHook(*beh, "OnTriggerExit", [&] { beh->OnTriggerExit(*arg); });
          break;
        case Pending::Kind::Collision:
          break;
      }
    }
  }
}

}  // namespace kage

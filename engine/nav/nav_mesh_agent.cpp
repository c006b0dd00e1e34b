#include "engine/nav/nav_mesh_agent.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/rigidbody.h"

namespace kage {

namespace {
constexpr int kMaxCorners = NavMesh::kMaxPathPolys + 2;
// An object moved further than this since the agent last placed it gets a new path.
constexpr float kFollowRange = 1.0f;
constexpr float kMovedEpsilon = 1e-4f;

// A destination moved less than this slides the end of the path instead of planning
// anew (a chased target), for up to kSlideFrames frames after a full plan.
constexpr float kSlideRange = 1.0f;
constexpr int kSlideFrames = 30;

std::vector<dtPolyRef>& PathScratch() {
  thread_local std::vector<dtPolyRef> polys(NavMesh::kMaxPathPolys);
  return polys;
}

Vec3 V(const float* f) { return Vec3(f[0], f[1], f[2]); }
}  // namespace

struct NavMeshAgent::State {
  dtPathCorridor corridor;
  bool corridorReady = false;
  bool requested = false;  // a destination is set
  bool hasPath = false;
  bool partial = false;
  bool stopped = false;
  uint64_t generation = 0;  // mesh the corridor was planned on
  Vec3 destination{0.0f};
  Vec3 planned{0.0f};  // the destination the corridor was planned for
  Vec3 synced{0.0f};  // the object's position when the corridor last matched it
  float remaining = kInfinity;
  float currentSpeed = 0.0f;
  Vec3 velocity{0.0f};
  std::vector<Vec3> corners;  // the straight path from the agent, when measured
  int cornerCount = 0;
  bool measured = false;  // corners match the corridor as it is
  int framesSincePlan = 0;
  Ref<Rigidbody> heldBody;  // made kinematic by this agent while it moves
};

NavMeshAgent::NavMeshAgent() : s_(std::make_unique<State>()) { SetHooks(kHookNone); }

NavMeshAgent::~NavMeshAgent() {
  if (system_) system_->RemoveAgent(*this);
}

NavigationSystem* NavMeshAgent::System() const { return system_ ? system_ : NavigationSystem::Current(); }

NavMesh* NavMeshAgent::Mesh() const {
  NavigationSystem* sys = System();
  return sys ? sys->navMesh() : nullptr;
}

uint64_t NavMeshAgent::Generation() const {
  NavigationSystem* sys = System();
  return sys ? sys->meshGeneration() : 0;
}

Vec3 NavMeshAgent::QueryExtents() const {
  const float across = std::max(2.0f * radius, 1.0f);
  return Vec3(across, std::max(height, 2.0f), across);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  State& s = *s_;
  const Vec3 previous = s.destination;
  s.destination = target;
  s.requested = true;
  NavMesh* mesh = Mesh();
  if (!mesh) {
    s.hasPath = false;
    return false;
  }
  return Slide(*mesh, previous) || Plan(*mesh);
}

bool NavMeshAgent::Slide(NavMesh& mesh, const Vec3& previous) {
  State& s = *s_;
  if (!s.hasPath || s.framesSincePlan >= kSlideFrames || Generation() != s.generation) return false;
  // A target out of reach that barely moved keeps its path for a while: the nearest
  // reachable point moves as little, and a full plan toward it every frame is costly.
  if (s.partial) return glm::length(s.destination - s.planned) <= kSlideRange;
  if (glm::length(s.destination - previous) > kSlideRange) return false;
  const Vec3 moved = transform()->position() - s.synced;
  if (glm::dot(moved, moved) > kMovedEpsilon * kMovedEpsilon) return false;
  uint32_t ref;
  Vec3 end;
  if (!mesh.FindNearest(s.destination, Vec3(2.0f, 4.0f, 2.0f), ref, end)) return false;
  // The slide stops at walls; short of the target a full plan finds the way round.
  if (!s.corridor.moveTargetPosition(&end.x, mesh.query(), mesh.filter())) return false;
  if (glm::length(V(s.corridor.getTarget()) - end) > 0.01f) return false;
  Measure(mesh);
  return true;
}

Vec3 NavMeshAgent::destination() const { return s_->destination; }

bool NavMeshAgent::Warp(const Vec3& position) {
  NavMesh* mesh = Mesh();
  uint32_t ref;
  Vec3 onMesh;
  if (!mesh || !mesh->FindNearest(position, QueryExtents(), ref, onMesh)) return false;
  ResetPath();
  // A body goes along as a teleport, not as a move to sweep.
  if (Rigidbody* rb = GetComponent<Rigidbody>())
    rb->SetPosition(onMesh);
  else
    transform()->SetPosition(onMesh);
  s_->synced = transform()->position();
  return true;
}

void NavMeshAgent::ResetPath() {
  s_->requested = false;
  s_->hasPath = false;
  s_->partial = false;
  s_->remaining = kInfinity;
  Idle();
}

bool NavMeshAgent::isStopped() const { return s_->stopped; }

void NavMeshAgent::SetStopped(bool stopped) {
  s_->stopped = stopped;
  if (stopped) Idle();
}

float NavMeshAgent::remainingDistance() const { return s_->hasPath ? s_->remaining : kInfinity; }
bool NavMeshAgent::hasPath() const { return s_->hasPath; }
bool NavMeshAgent::isPathPartial() const { return s_->hasPath && s_->partial; }
Vec3 NavMeshAgent::velocity() const { return s_->velocity; }

bool NavMeshAgent::isOnNavMesh() const {
  NavMesh* mesh = Mesh();
  uint32_t ref;
  Vec3 onMesh;
  return mesh && gameObject() && mesh->FindNearest(transform()->position(), QueryExtents(), ref, onMesh);
}

void NavMeshAgent::OnEnable() {
  if (NavigationSystem* sys = NavigationSystem::Current()) sys->AddAgent(*this);
  // Whatever moved the object while the agent was off shows in the distance at once.
  if (NavMesh* mesh = Mesh(); mesh && s_->requested && Follow(*mesh) && !s_->measured) Measure(*mesh);
}

void NavMeshAgent::OnDisable() {
  Idle();
  if (system_) system_->RemoveAgent(*this);
}

bool NavMeshAgent::Plan(NavMesh& mesh) {
  State& s = *s_;
  s.hasPath = false;
  s.partial = false;
  s.remaining = kInfinity;
  s.generation = Generation();
  s.framesSincePlan = 0;
  s.measured = false;
  s.planned = s.destination;
  const Vec3 from = transform()->position();
  s.synced = from;
  uint32_t startRef, endRef;
  Vec3 start, end;
  if (!mesh.FindNearest(from, QueryExtents(), startRef, start)) return false;
  if (!mesh.FindNearest(s.destination, Vec3(2.0f, 4.0f, 2.0f), endRef, end)) return false;
  if (!s.corridorReady) s.corridorReady = s.corridor.init(NavMesh::kMaxPathPolys);
  if (!s.corridorReady) return false;

  dtNavMeshQuery* q = mesh.query();
  std::vector<dtPolyRef>& polys = PathScratch();
  int count = 0;
  const dtStatus status =
      q->findPath(startRef, endRef, &start.x, &end.x, mesh.filter(), polys.data(), &count, NavMesh::kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return false;
  s.partial = polys[count - 1] != endRef;
  if (s.partial) q->closestPointOnPoly(polys[count - 1], &s.destination.x, &end.x, nullptr);
  s.corridor.reset(startRef, &start.x);
  s.corridor.setCorridor(&end.x, polys.data(), count);
  s.hasPath = true;
  Measure(mesh);
  return true;
}

bool NavMeshAgent::Follow(NavMesh& mesh) {
  State& s = *s_;
  if (!s.hasPath || Generation() != s.generation) return Plan(mesh);
  const Vec3 now = transform()->position();
  const Vec3 moved = now - s.synced;
  if (glm::dot(moved, moved) <= kMovedEpsilon * kMovedEpsilon) return true;
  if (glm::length(moved) > kFollowRange || !s.corridor.movePosition(&now.x, mesh.query(), mesh.filter()))
    return Plan(mesh);
  s.synced = now;
  s.measured = false;
  return true;
}

void NavMeshAgent::Measure(NavMesh& mesh) {
  State& s = *s_;
  std::vector<Vec3>& corners = s.corners;
  if (corners.empty()) corners.resize(kMaxCorners);
  const int n = mesh.StraightPath(V(s.corridor.getPos()), V(s.corridor.getTarget()), s.corridor.getPath(),
                                  s.corridor.getPathCount(), corners.data(), kMaxCorners);
  s.cornerCount = n;
  s.measured = true;
  if (n == 0) {
    s.remaining = glm::length(V(s.corridor.getTarget()) - V(s.corridor.getPos()));
    return;
  }
  float sum = 0.0f;
  for (int k = 1; k < n; ++k) sum += glm::length(corners[k] - corners[k - 1]);
  s.remaining = sum;
}

void NavMeshAgent::MoveAlong(NavMesh& mesh, float step) {
  State& s = *s_;
  const std::vector<Vec3>& corners = s.corners;
  Vec3 at = V(s.corridor.getPos());
  // Segment by segment, so the move never cuts the corner of a wall.
  for (int k = 1; k < s.cornerCount && step > 0.0f; ++k) {
    const Vec3 leg = corners[k] - at;
    const float len = glm::length(leg);
    const Vec3 to = len > step ? at + leg * (step / len) : corners[k];
    step -= std::min(len, step);
    if (!s.corridor.movePosition(&to.x, mesh.query(), mesh.filter())) break;
    at = V(s.corridor.getPos());
  }
}

void NavMeshAgent::Turn(const Vec3& motion, float dt) {
  if (!updateRotation || angularSpeed <= 0.0f) return;
  const Vec3 flat(motion.x, 0.0f, motion.z);
  if (glm::dot(flat, flat) < 1e-8f) return;
  Transform* t = transform();
  const Vec3 f = t->forward();
  const float current = std::atan2(f.x, f.z) * math::kRad2Deg;
  const float wanted = std::atan2(flat.x, flat.z) * math::kRad2Deg;
  const float maxTurn = angularSpeed * dt;
  const float turn = std::clamp(math::DeltaAngle(current, wanted), -maxTurn, maxTurn);
  if (turn != 0.0f) t->SetRotation(math::AngleAxis(turn, math::kUp) * t->rotation());
}

void NavMeshAgent::Idle() {
  s_->velocity = Vec3(0.0f);
  s_->currentSpeed = 0.0f;
  HoldBody(false);
}

// While the agent walks its object, a dynamic body there is kinematic so gravity and
// contacts do not pull it off the path; once it stands still the body is handed back.
void NavMeshAgent::HoldBody(bool moving) {
  State& s = *s_;
  if (moving) {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (rb && !rb->isKinematic()) {
      rb->SetKinematic(true);
      s.heldBody.Reset(rb);
    }
    return;
  }
  if (Rigidbody* held = s.heldBody.Get(); held && held->isKinematic()) held->SetKinematic(false);
  s.heldBody.Reset();
}

void NavMeshAgent::Advance(float dt) {
  State& s = *s_;
  NavMesh* mesh = Mesh();
  if (!s.requested || !mesh || !Follow(*mesh)) return Idle();
  ++s.framesSincePlan;
  if (!s.measured) Measure(*mesh);
  const float arrival = std::max(stoppingDistance, kArrivalDistance);
  if (s.remaining <= arrival || s.stopped || speed <= 0.0f || dt <= 0.0f || s.cornerCount < 2) return Idle();

  // Aim a little inside the stopping distance so the reading afterwards is within it.
  const float toGo = s.remaining - std::max(stoppingDistance - kArrivalDistance, 0.0f);
  float wanted = speed;
  if (autoBraking && acceleration > 0.0f) wanted = std::min(wanted, std::sqrt(2.0f * acceleration * toGo));
  s.currentSpeed = acceleration > 0.0f ? math::MoveTowards(s.currentSpeed, wanted, acceleration * dt) : wanted;
  const float step = std::min(s.currentSpeed * dt, toGo);

  HoldBody(true);
  const Vec3 before = V(s.corridor.getPos());
  MoveAlong(*mesh, step);
  const Vec3 after = V(s.corridor.getPos());
  Transform* t = transform();
  t->SetPosition(after);
  s.synced = t->position();
  s.velocity = (after - before) / dt;
  Turn(s.velocity, dt);
  Measure(*mesh);
  // Arrived with this step: the body is handed back in the same frame.
  if (s.remaining <= arrival) {
    s.currentSpeed = 0.0f;
    HoldBody(false);
  }
}

KAGE_REGISTER(NavMeshAgent, Behaviour) {
  t.Field("speed", &NavMeshAgent::speed)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("autoBraking", &NavMeshAgent::autoBraking)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Property("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::SetStopped)
      // Read-only, so copies made by Instantiate start without a path.
      .ReadOnly("destination", &NavMeshAgent::destination)
      .ReadOnly("remainingDistance", &NavMeshAgent::remainingDistance)
      .ReadOnly("hasPath", &NavMeshAgent::hasPath)
      .ReadOnly("pathPending", &NavMeshAgent::pathPending)
      .ReadOnly("isPathPartial", &NavMeshAgent::isPathPartial)
      .ReadOnly("isOnNavMesh", &NavMeshAgent::isOnNavMesh)
      .ReadOnly("velocity", &NavMeshAgent::velocity)
      .Method("SetDestination", &NavMeshAgent::SetDestination)
      .Method("Warp", &NavMeshAgent::Warp)
      .Method("ResetPath", &NavMeshAgent::ResetPath)
      .Method("Stop", &NavMeshAgent::Stop)
      .Method("Resume", &NavMeshAgent::Resume);
}

}  // namespace kage

// The walkable static geometry of a scene: every solid collider that no body
// carries. Renderers play no part; what agents walk on is what stops the hero.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace kage {

namespace {

// Any enabled Rigidbody on the object or above it makes its colliders part of a body. Checked by
// the enabled flag, not by liveness, so the mesh can be built while the level is still waking.
bool CarriedByBody(const GameObject& go) {
  for (const Transform* t = go.transform(); t; t = t->parent())
    if (const Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->IsEnabled()) return true;
  return false;
}

// The capsule's own axis turned onto local Y, which is the builder's capsule axis.
Quat CapsuleAxis(int axis) {
  if (axis == 0) return math::AngleAxis(-90.0f, math::kForward);
  if (axis == 2) return math::AngleAxis(90.0f, math::kRight);
  return Quat(1, 0, 0, 0);
}

int AddSubtree(NavMeshBuilder& b, const Transform& t) {
  const GameObject* go = t.gameObject();
  if (!go->activeInHierarchy() || go->IsMarkedForDestroy()) return 0;
  int added = 0;
  for (const Collider* c : go->GetComponents<Collider>()) {
    if (!c->IsEnabled() || c->isTrigger || CarriedByBody(*go)) continue;
    const ShapeDesc d = c->Describe(t.lossyScale());
    const Quat rotation = t.rotation();
    const Vec3 origin = t.position() + rotation * d.center;
    switch (d.kind) {
      case ShapeDesc::Kind::Box:
        b.AddBox(origin, d.halfExtents, rotation);
        break;
      case ShapeDesc::Kind::Sphere:
        b.AddSphere(origin, d.radius);
        break;
      case ShapeDesc::Kind::Capsule:
        b.AddCapsule(origin, rotation * CapsuleAxis(d.axis), d.radius, d.halfHeight);
        break;
    }
    ++added;
  }
  for (const Transform* child : t.children()) added += AddSubtree(b, *child);
  return added;
}

}  // namespace

int NavMeshBuilder::AddStaticColliders(const Scene& scene, const Transform* levelRoot) {
  if (levelRoot) return AddSubtree(*this, *levelRoot);
  int added = 0;
  for (const Transform* root : scene.RootTransforms()) added += AddSubtree(*this, *root);
  return added;
}

std::unique_ptr<NavMesh> NavMesh::BuildFromScene(const Scene& scene, const Transform* levelRoot,
                                                 const NavMeshBuildSettings& settings, std::string* error) {
  NavMeshBuilder builder;
  builder.AddStaticColliders(scene, levelRoot);
  return builder.Build(settings, error);
}

}  // namespace kage

// Contact begin events with per-point colliders, and trigger enter, stay and
// exit, dispatched after the step.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// Records what the engine tells an object, as "Enter:Other" strings and contact copies.
class Recorder : public Behaviour {
 public:
  std::vector<std::string> events;
  std::vector<Collision> collisions;
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    events.push_back("Collision:" + c.gameObject->name);
  }
  void OnTriggerEnter(Collider& other) override { events.push_back("Enter:" + other.gameObject()->name); }
  void OnTriggerStay(Collider& other) override { stays[other.gameObject()->name]++; }
  void OnTriggerExit(Collider& other) override { events.push_back("Exit:" + other.gameObject()->name); }
  std::map<std::string, int> stays;
};

GameObject* StaticBox(TestWorld& w, const std::string& name, Vec3 position, Vec3 size) {
  GameObject* go = w.Create(name);
  go->transform()->SetPosition(position);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

BoxCollider* ChildBox(TestWorld& w, GameObject* parent, const std::string& name, Vec3 local, Vec3 size) {
  GameObject* go = w.Create(name, parent->transform());
  go->transform()->SetLocalPosition(local);
  auto* box = go->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

TEST(PhysicsContact, CompoundPointsNameTheirChildColliders) {
  TestWorld w;
  GameObject* floor = StaticBox(w, "Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  auto* floorLog = floor->AddComponent<Recorder>();
  // A bar of three boxes; the middle one goes before the first step, so the
  // compound Bullet builds no longer matches the order the children were added in.
  GameObject* bar = w.Create("Bar");
  bar->transform()->SetPosition(Vec3(0, 1, 0));
  bar->AddComponent<Rigidbody>();
  auto* log = bar->AddComponent<Recorder>();
  BoxCollider* left = ChildBox(w, bar, "Left", Vec3(-1.5f, 0, 0), Vec3(1, 0.5f, 1));
  BoxCollider* middle = ChildBox(w, bar, "Middle", Vec3(0, 0.5f, 0), Vec3(1, 0.5f, 1));
  BoxCollider* right = ChildBox(w, bar, "Right", Vec3(1.5f, 0, 0), Vec3(1, 0.5f, 1));
  w.Step();
  middle->SetEnabled(false);
  w.StepSeconds(1.5);

  ASSERT_EQ(log->collisions.size(), 1u);
  const Collision& c = log->collisions[0];
  EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.gameObject, floor);
  ASSERT_FALSE(c.contacts.empty());
  bool sawLeft = false, sawRight = false;
  for (const ContactPoint& p : c.contacts) {
    EXPECT_EQ(p.otherCollider, floor->GetComponent<BoxCollider>());
    EXPECT_EQ(p.thisCollider, p.point.x < 0 ? static_cast<Collider*>(left) : static_cast<Collider*>(right))
        << "point at x " << p.point.x;
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the floor towards the bar
    EXPECT_LE(p.separation, 0.0f);
    sawLeft |= p.thisCollider == left;
    sawRight |= p.thisCollider == right;
  }
  // Both ends land together; at least one of them is in the first contact.
  EXPECT_TRUE(sawLeft || sawRight);

  // The static side hears of it too, from its own point of view.
  ASSERT_EQ(floorLog->collisions.size(), 1u);
  const Collision& f = floorLog->collisions[0];
  EXPECT_EQ(f.rigidbody, bar->GetComponent<Rigidbody>());
  EXPECT_EQ(f.gameObject, bar);
  for (const ContactPoint& p : f.contacts) {
    EXPECT_EQ(p.thisCollider, floor->GetComponent<BoxCollider>());
    EXPECT_TRUE(p.otherCollider == left || p.otherCollider == right);
    EXPECT_NEAR(p.normal.y, -1.0f, 1e-3f);
  }
}

TEST(PhysicsContact, NestedBodiesKeepTheirOwnColliders) {
  TestWorld w;
  StaticBox(w, "Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  GameObject* parent = w.Create("Parent");
  parent->transform()->SetPosition(Vec3(0, 3, 0));
  parent->AddComponent<Rigidbody>()->SetKinematic(true);
  parent->AddComponent<BoxCollider>();
  // A dynamic child body falls out of its kinematic parent's box; it is no part of it.
  GameObject* child = w.Create("Child", parent->transform());
  child->transform()->SetLocalPosition(Vec3(0, 0, 0));
  child->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* rb = child->AddComponent<Rigidbody>();
  auto* log = child->AddComponent<Recorder>();
  w.StepSeconds(2.0);
  EXPECT_EQ(child->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  EXPECT_EQ(parent->GetComponent<BoxCollider>()->attachedRigidbody(), parent->GetComponent<Rigidbody>());
  EXPECT_NEAR(child->transform()->position().y, 0.25f, 0.03f);
  // It touched its parent's box (dynamic against kinematic) and then the floor.
  EXPECT_EQ(log->events, (std::vector<std::string>{"Collision:Parent", "Collision:Floor"}));
}

TEST(PhysicsContact, CollidersUnderASwitchedOffBodyTakeNoPart) {
  TestWorld w;
  GameObject* hero = w.Create("Hero");
  hero->transform()->SetPosition(Vec3(0, 5, 0));
  auto* heroBody = hero->AddComponent<Rigidbody>();
  heroBody->SetUseGravity(false);
  hero->AddComponent<BoxCollider>();
  // A dormant limb: its body is off, its collider on. It must not join the hero's shape.
  GameObject* arm = w.Create("Arm", hero->transform());
  arm->transform()->SetLocalPosition(Vec3(2, 0, 0));
  auto* armBody = arm->AddComponent<Rigidbody>();
  armBody->SetKinematic(true);
  armBody->SetEnabled(false);
  auto* armBox = arm->AddComponent<BoxCollider>();
  w.Step(2);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(2, 10, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(armBox->attachedRigidbody(), nullptr);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, hero->GetComponent<BoxCollider>());

  armBody->SetEnabled(true);
  w.Step(2);
  ASSERT_TRUE(Physics::Raycast(Vec3(2, 10, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, armBox);
  EXPECT_EQ(hit.rigidbody(), armBody);
  armBody->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Vec3(2, 10, 0), Vec3(0, -1, 0), hit));
}

TEST(PhysicsContact, TriggerCarriedByAMovingBody) {
  TestWorld w;
  GameObject* post = StaticBox(w, "Post", Vec3(3, 0, 0), Vec3(0.5f, 2, 0.5f));
  auto* postLog = post->AddComponent<Recorder>();
  GameObject* cart = w.Create("Cart");
  auto* rb = cart->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity(Vec3(3, 0, 0));
  auto* cartLog = cart->AddComponent<Recorder>();
  GameObject* sensor = w.Create("Sensor", cart->transform());
  sensor->transform()->SetLocalPosition(Vec3(0.5f, 0, 0));
  auto* zone = sensor->AddComponent<SphereCollider>();
  zone->radius = 0.5f;
  zone->isTrigger = true;
  auto* sensorLog = sensor->AddComponent<Recorder>();

  w.StepSeconds(3.0);
  // The sensor passes through the post: enter, stays while inside, exit; the cart sails on.
  EXPECT_EQ(sensorLog->events, (std::vector<std::string>{"Enter:Post", "Exit:Post"}));
  // Inside for (1 m sphere + 0.5 m post) / 3 m/s = 0.5 s = about 25 steps.
  EXPECT_NEAR(sensorLog->stays["Post"], 24, 2);
  EXPECT_GT(cart->transform()->position().x, 8.0f);
  // The post has no body and the cart is the trigger's own body: neither is told.
  EXPECT_TRUE(postLog->events.empty());
  EXPECT_TRUE(cartLog->events.empty());
}

TEST(PhysicsContact, StaticTriggerTellsItselfAndTheBodyThatEnters) {
  TestWorld w;
  GameObject* water = StaticBox(w, "WaterTrigger", Vec3(0, 0, 0), Vec3(4, 2, 4));
  water->GetComponent<BoxCollider>()->isTrigger = true;
  auto* waterLog = water->AddComponent<Recorder>();
  GameObject* diver = w.Create("Diver");
  diver->transform()->SetPosition(Vec3(0, 4, 0));
  diver->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* rb = diver->AddComponent<Rigidbody>();
  auto* diverLog = diver->AddComponent<Recorder>();
  w.StepSeconds(3.0);
  EXPECT_EQ(diverLog->events, (std::vector<std::string>{"Enter:WaterTrigger", "Exit:WaterTrigger"}));
  EXPECT_EQ(waterLog->events, (std::vector<std::string>{"Enter:Diver", "Exit:Diver"}));
  EXPECT_GT(diverLog->stays["WaterTrigger"], 5);
  EXPECT_LT(rb->transform()->position().y, -2.0f);  // fell through: a trigger stops nothing
}

// A trigger's owner switches things around inside its own handler; the changes
// wait for the next step and nothing is reported twice.
class Switcher : public Behaviour {
 public:
  int enters = 0;
  BoxCollider* gate = nullptr;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    other.SetEnabled(false);  // a pickup switched off at once
    Destroy(other.gameObject());
    if (gate) gate->isTrigger = false;
  }
};

TEST(PhysicsContact, ChangesMadeInsideHandlersWaitForTheNextStep) {
  TestWorld w;
  GameObject* hero = w.Create("Hero");
  hero->AddComponent<SphereCollider>()->radius = 0.5f;
  auto* rb = hero->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity(Vec3(2, 0, 0));
  auto* switcher = hero->AddComponent<Switcher>();
  // Two pickups overlapping the same spot, and a gate ahead that becomes solid.
  for (const char* name : {"Arrows1", "Arrows2"}) {
    GameObject* pickup = w.Create(name);
    pickup->transform()->SetPosition(Vec3(1, 0, 0));
    auto* s = pickup->AddComponent<SphereCollider>();
    s->radius = 0.3f;
    s->isTrigger = true;
  }
  GameObject* gate = StaticBox(w, "Gate", Vec3(3, 0, 0), Vec3(0.2f, 2, 2));
  switcher->gate = gate->GetComponent<BoxCollider>();
  switcher->gate->isTrigger = true;
  w.StepSeconds(2.0);
  EXPECT_EQ(switcher->enters, 2);  // each pickup once, none again after its collider went off
  EXPECT_EQ(GameObject::Find("Arrows1"), nullptr);
  // The gate turned solid and stopped the hero.
  EXPECT_LT(hero->transform()->position().x, 3.0f - 0.1f - 0.5f + 0.05f);
}

// A fast thin body that grazes a box is turned aside by the solver while a gap
// is still left; the box has met it all the same, and both hear of it.
TEST(PhysicsContact, ABodyTurnedAsideShortOfTouchingStillBegins) {
  for (float aside = 0.36f; aside < 0.48f; aside += 0.01f) {
    SCOPED_TRACE(testing::Message() << aside << " m aside");
    TestWorld w;
    GameObject* post = w.Create("Post");
    post->AddComponent<BoxCollider>()->size = Vec3(0.5f, 1.8f, 0.6f);
    post->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* postLog = post->AddComponent<Recorder>();
    // A dart, 0.8 m long, crossing the post's corner aslant at 55 m/s.
    const Vec3 heading = glm::normalize(Vec3(0.92f, 0, 0.39f));
    GameObject* dart = w.Create("Dart");
    dart->transform()->SetPosition(Vec3(0, 0, aside) - heading * 9.0f);
    dart->transform()->SetRotation(math::LookRotation(heading, math::kUp));
    dart->AddComponent<BoxCollider>()->size = Vec3(0.05f, 0.05f, 0.8f);
    auto* rb = dart->AddComponent<Rigidbody>();
    rb->mass = 0.5f;
    rb->SetUseGravity(false);
    rb->SetVelocity(heading * 55.0f);
    auto* dartLog = dart->AddComponent<Recorder>();
    w.StepSeconds(0.4);
    const bool deflected = glm::length(rb->velocity() - heading * 55.0f) > 1e-4f;
    if (aside < 0.38f || aside > 0.45f) {
      EXPECT_EQ(deflected, aside < 0.38f);  // through the corner, or clear of it
    }
    EXPECT_EQ(dartLog->collisions.size(), deflected ? 1u : 0u);
    EXPECT_EQ(postLog->collisions.size(), deflected ? 1u : 0u);
  }
}

}  // namespace
}  // namespace kage

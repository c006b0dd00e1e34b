// Rigidbody motion: gravity, kinematic switching, root-motion moves against
// walls, teleports, continuous forces and drag.
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "fixtures/test_world.h"

namespace kage {
namespace {

using test::TestWorld;

// Runs a callback every fixed step (before the physics step).
class Driver : public Behaviour {
 public:
  std::function<void()> step;
  int steps = 0;
  void FixedUpdate() override {
    ++steps;
    if (step) step();
  }
};

class ContactCounter : public Behaviour {
 public:
  int collisions = 0;
  void OnCollisionEnter(const Collision&) override { ++collisions; }
};

GameObject* StaticBox(TestWorld& w, const std::string& name, Vec3 position, Vec3 size) {
  GameObject* go = w.Create(name);
  go->transform()->SetPosition(position);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

GameObject* Floor(TestWorld& w) { return StaticBox(w, "Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }

Rigidbody* Ball(TestWorld& w, Vec3 position, float radius = 0.5f) {
  GameObject* go = w.Create("Ball");
  go->transform()->SetPosition(position);
  go->AddComponent<SphereCollider>()->radius = radius;
  return go->AddComponent<Rigidbody>();
}

TEST(PhysicsBody, FallsUnderGravityAndRestsOnTheFloor) {
  TestWorld w;
  Floor(w);
  Rigidbody* ball = Ball(w, Vec3(0, 5, 0));
  w.StepSeconds(0.5);
  // Free fall: y = 5 - g t^2 / 2 at t = 0.5 (semi-implicit Euler runs a little ahead).
  EXPECT_NEAR(ball->transform()->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
  EXPECT_LT(ball->velocity().y, -4.5f);
  w.StepSeconds(3.0);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(ball->velocity().y, 0.0f, 0.05f);
}

TEST(PhysicsBody, KinematicSwitchKeepsGravityAndFiltering) {
  TestWorld w;
  Floor(w);
  StaticBox(w, "Wall", Vec3(3, 1, 0), Vec3(1, 2, 4));
  Rigidbody* ball = Ball(w, Vec3(0, 3, 0));
  auto* counter = ball->gameObject()->AddComponent<ContactCounter>();
  w.StepSeconds(0.3);
  const float fallingY = ball->transform()->position().y;
  EXPECT_LT(fallingY, 2.9f);

  // Kinematic: gravity no longer acts and statics no longer stop it.
  ball->SetKinematic(true);
  w.StepSeconds(0.5);
  EXPECT_NEAR(ball->transform()->position().y, fallingY, 1e-4f);
  ball->transform()->SetPosition(Vec3(3, 1, 0));  // inside the wall
  w.StepSeconds(0.2);
  EXPECT_EQ(counter->collisions, 0);
  EXPECT_NEAR(ball->transform()->position().x, 3.0f, 1e-4f);

  // Dynamic again, out in the open: falls and lands on the floor (and reports it).
  ball->transform()->SetPosition(Vec3(0, 2, 0));
  ball->SetKinematic(false);
  ball->SetVelocity(Vec3(0.0f));
  w.StepSeconds(2.0);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(counter->collisions, 1);

  // Gravity switched off stays off through a kinematic round trip.
  ball->SetUseGravity(false);
  ball->transform()->SetPosition(Vec3(0, 2, 0));
  ball->SetKinematic(true);
  w.StepSeconds(0.1);
  ball->SetKinematic(false);
  w.StepSeconds(1.0);
  EXPECT_NEAR(ball->transform()->position().y, 2.0f, 1e-3f);
}

TEST(PhysicsBody, RootMotionCapsuleStopsAtAWall) {
  // Head on, and at 45 degrees: then it slides along the wall at the move's tangential speed.
  for (const Vec3 heading : {Vec3(0, 0, 1), glm::normalize(Vec3(1, 0, 1))}) {
    TestWorld w;
    Floor(w);
    StaticBox(w, "Wall", Vec3(0, 1, 3), Vec3(20, 2, 0.5f));  // near face at z = 2.75
    GameObject* hero = w.Create("Hero");
    auto* capsule = hero->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    capsule->center = Vec3(0, 0.9f, 0);
    auto* rb = hero->AddComponent<Rigidbody>();
    rb->mass = 3.0f;
    rb->freezeRotation = true;
    auto* driver = hero->AddComponent<Driver>();
    constexpr float kSpeed = 2.0f;
    driver->step = [&] { rb->MovePosition(rb->position() + heading * (kSpeed * Time::fixedDeltaTime)); };

    w.StepSeconds(0.5);
    // Walking in the open: the move is realised as it was asked.
    const Vec3 p0 = hero->transform()->position();
    w.StepSeconds(0.5);
    EXPECT_NEAR(glm::length(hero->transform()->position() - p0), kSpeed * 0.5f, 0.05f);

    w.StepSeconds(2.5);
    const Vec3 p1 = hero->transform()->position();
    EXPECT_NEAR(p1.z, 2.75f - 0.3f, 0.03f);  // against the wall, not through it
    EXPECT_NEAR(p1.y, 0.0f, 0.03f);
    w.StepSeconds(0.5);
    EXPECT_NEAR(hero->transform()->position().x - p1.x, heading.x * kSpeed * 0.5f, 0.05f);

    // No velocity is left over from the moves: without the drive it stays put.
    driver->step = nullptr;
    const Vec3 p2 = hero->transform()->position();
    w.StepSeconds(0.5);
    EXPECT_NEAR(glm::length(hero->transform()->position() - p2), 0.0f, 0.01f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);

    // An explicit warp goes through.
    rb->SetPosition(Vec3(0, 0, 5));
    w.StepSeconds(0.2);
    EXPECT_NEAR(hero->transform()->position().z, 5.0f, 0.01f);
  }
}

TEST(PhysicsBody, SleepingBodiesWakeWhenTheirSupportGoesOrMoves) {
  TestWorld w;
  StaticBox(w, "Ground", Vec3(0, -5.5f, 0), Vec3(40, 1, 40));
  GameObject* trapdoor = StaticBox(w, "Trapdoor", Vec3(0, -0.5f, 0), Vec3(2, 1, 2));
  GameObject* shelf = StaticBox(w, "Shelf", Vec3(5, -0.5f, 0), Vec3(2, 1, 2));
  Rigidbody* a = Ball(w, Vec3(0, 0.5f, 0));
  Rigidbody* b = Ball(w, Vec3(5, 0.5f, 0));
  w.StepSeconds(3.0);
  ASSERT_TRUE(a->IsSleeping());
  ASSERT_TRUE(b->IsSleeping());
  trapdoor->GetComponent<BoxCollider>()->SetEnabled(false);
  shelf->transform()->SetPosition(Vec3(5, -1.5f, 0));  // drops a metre at once
  w.StepSeconds(0.5);
  EXPECT_LT(a->transform()->position().y, -0.5f);
  EXPECT_NEAR(b->transform()->position().y, -0.5f, 0.05f);
}

TEST(PhysicsBody, TransformMovesOfDynamicBodiesAreTeleports) {
  TestWorld w;
  Floor(w);
  Rigidbody* ball = Ball(w, Vec3(0, 0.5f, 0));
  w.StepSeconds(0.5);
  ball->SetVelocity(Vec3(1, 0, 0));
  ball->transform()->SetPosition(Vec3(10, 0.5f, 0));
  w.Step(2);
  EXPECT_GT(ball->transform()->position().x, 10.0f);
  EXPECT_NEAR(ball->velocity().x, 1.0f, 0.1f);  // velocity kept through the teleport
}

TEST(PhysicsBody, ContinuousRelativeForceSpeedsABodyAlongItsOwnAxis) {
  struct Case {
    float mass;
    float yaw;
    Vec3 axis;  // world direction of the body's forward
  };
  for (const Case& c :
       {Case{1.0f, 90.0f, Vec3(1, 0, 0)}, Case{2.0f, 0.0f, Vec3(0, 0, 1)}, Case{0.5f, -90.0f, Vec3(-1, 0, 0)}}) {
    TestWorld w;
    Rigidbody* arrow = Ball(w, Vec3(0, 10, 0), 0.05f);
    arrow->mass = c.mass;
    arrow->SetUseGravity(false);
    arrow->transform()->SetRotation(math::Euler(0, c.yaw, 0));
    auto* driver = arrow->gameObject()->AddComponent<Driver>();
    driver->step = [&] { arrow->AddRelativeForce(Vec3(0, 0, 150)); };
    w.StepSeconds(1.0);
    const int steps = driver->steps;
    ASSERT_GT(steps, 40);
    // dv = F / m * dt per step; the last FixedUpdate's force is applied in that same step.
    const float expected = 150.0f / c.mass * Time::fixedDeltaTime * static_cast<float>(steps);
    const Vec3 v = arrow->velocity();
    EXPECT_NEAR(glm::dot(v, c.axis), expected, expected * 1e-3f) << "mass " << c.mass;
    EXPECT_NEAR(glm::length(v - c.axis * glm::dot(v, c.axis)), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(arrow->transform()->position() - Vec3(0, 10, 0), c.axis), 0.0f);
  }
}

TEST(PhysicsBody, ForceModesAndDrag) {
  TestWorld w;
  Rigidbody* body = Ball(w, Vec3(0, 10, 0));
  body->mass = 2.0f;
  body->SetUseGravity(false);
  w.Step();
  body->AddForce(Vec3(4, 0, 0), ForceMode::Impulse);
  EXPECT_NEAR(body->velocity().x, 2.0f, 1e-5f);
  body->AddForce(Vec3(0, 3, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(body->velocity().y, 3.0f, 1e-5f);
  body->SetVelocity(Vec3(0, 0, 10));
  body->drag = 1.0f;
  w.StepSeconds(1.0);
  // v /= 1 + drag * dt each step: 10 / 1.02^50 after one second.
  EXPECT_NEAR(body->velocity().z, 10.0f / std::pow(1.02f, 50.0f), 0.05f);
}

TEST(PhysicsBody, TemplatesFromDataAreSimulatedOnlyAsCopies) {
  TestWorld w;
  Floor(w);
  std::string error;
  auto arrow = SceneLoader::LoadTemplateText(R"({"name": "Arrow", "layer": 3, "components": [
      {"type": "Rigidbody", "mass": 0.2, "useGravity": false, "velocity": [0, 0, 4]},
      {"type": "CapsuleCollider", "radius": 0.05, "height": 0.8, "direction": 2},
      {"type": "SphereCollider", "radius": 0.3, "isTrigger": true, "center": [0, 0, 0.5]}]})",
                                             "templates/arrow.json", error);
  ASSERT_TRUE(arrow) << error;
  GameObject* a = Instantiate(*arrow, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
  GameObject* b = Instantiate(*arrow, Vec3(3, 1, 0), Quat(1, 0, 0, 0));
  w.StepSeconds(1.0);
  for (GameObject* copy : {a, b}) {
    auto* rb = copy->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass, 0.2f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_NEAR(copy->transform()->position().z, 4.0f, 0.05f);
    EXPECT_NEAR(copy->transform()->position().y, 1.0f, 1e-3f);
    EXPECT_EQ(copy->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  }
  RaycastHit hit;
  // The solid capsule is hit on its layer; the trigger sphere never.
  ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 4), Vec3(0, -1, 0), hit, 10.0f, 1u << 3));
  EXPECT_EQ(hit.collider, b->GetComponent<CapsuleCollider>());
  EXPECT_FALSE(Physics::Raycast(Vec3(3, 5, 4.45f), Vec3(0, -1, 0), hit, 10.0f, 1u << 3));
}

TEST(PhysicsBody, SameInputsGiveTheSameWorld) {
  auto run = [] {
    TestWorld w;
    Floor(w);
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 12; ++i)
      balls.push_back(Ball(w, Vec3(0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i),
                                   0.2f * static_cast<float>(i % 2))));
    w.StepSeconds(3.0);
    std::vector<Vec3> out;
    for (Rigidbody* b : balls) out.push_back(b->transform()->position());
    return out;
  };
  const auto a = run();
  const auto b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

}  // namespace
}  // namespace kage

/*
 * Pins down the engine's rotation conventions, then checks that scene transforms obey them. Angles
 * are in degrees with +Z forward and +Y up, and math::Euler applies roll first, then pitch, then
 * yaw. The parameterized tests feed such angles through math::Euler and back through
 * math::ToEuler. Rotations are compared by the angle between them, since a quaternion and its
 * negation turn vectors alike. The transform tests share a fixture that poses a parent before each
 * test and leaves the child unattached, so each test decides whether and how to parent it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace kage {
namespace {

constexpr float kEps = 1e-4f;
const float kHalfRoot3 = std::sqrt(3.0f) / 2.0f;

// The tolerance holds per component, not for the distance, and EXPECT lets a failure report all
// the axes that are off.
void ExpectVec(const Vec3& actual, const Vec3& expected, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectSameRotation(const Quat& a, const Quat& b) { EXPECT_LT(math::Angle(a, b), 0.01f); }

struct EulerCase {
  Vec3 euler;
  Vec3 local;
  Vec3 world;
  // googletest finds this by argument-dependent lookup and uses it to show the parameter; without
  // it a failing case would print as raw bytes.
  friend void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
  }
};

class EulerTest : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, RotatesAxesAsYawPitchRoll) {
  const EulerCase& c = GetParam();
  ExpectVec(math::Euler(c.euler) * c.local, c.world);
}

// The combined cases fail if the order changes. For {30, 90, 0}, pitch takes forward to (0, -0.5,
// 0.866) and yaw then swings +Z onto +X, giving (0.866, -0.5, 0). Yaw first would put forward on
// the pitch axis and leave it at (1, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Axes, EulerTest,
    testing::Values(EulerCase{{30, 0, 0}, math::kForward, {0, -0.5f, kHalfRoot3}},  // positive pitch looks down
                    EulerCase{{0, 90, 0}, math::kForward, {1, 0, 0}},               // positive yaw turns right
                    EulerCase{{0, 90, 0}, math::kRight, {0, 0, -1}}, EulerCase{{0, 0, 90}, math::kUp, {-1, 0, 0}},
                    // Pitch before yaw: still looking down after turning.
                    EulerCase{{30, 90, 0}, math::kForward, {kHalfRoot3, -0.5f, 0}},
                    // Roll before yaw.
                    EulerCase{{0, 90, 90}, math::kUp, {0, 0, 1}},
                    // Roll before pitch.
                    EulerCase{{90, 0, 90}, math::kRight, {0, 0, 1}}));

class ToEulerTest : public testing::TestWithParam<Vec3> {};

TEST_P(ToEulerTest, ReadsBackTheSameRotationIn0To360) {
  Quat q = math::Euler(GetParam());
  Vec3 e = math::ToEuler(q);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(e[k], 0.0f);
    EXPECT_LT(e[k], 360.0f);
  }
  // The angles themselves may differ from the input, because a pitch of 120 or a pitch of exactly
  // 90 can be written as several triples. What must survive is the rotation.
  ExpectSameRotation(math::Euler(e), q);
}

INSTANTIATE_TEST_SUITE_P(Angles, ToEulerTest,
                         testing::Values(Vec3(0, 0, 0), Vec3(10, 20, 30), Vec3(-30, 400, -10), Vec3(80, -170, 45),
                                         Vec3(120, 10, 0), Vec3(90, 30, 20), Vec3(-90, 10, 50), Vec3(0, 359.99f, 0),
                                         Vec3(-0.001f, 0, 0)));

TEST(EulerReadBackTest, KeepsPlainAnglesAsGiven) {
  ExpectVec(math::ToEuler(math::Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
  // Each angle is folded into 0 to 360: -30 reads 330, 400 reads 40 and -10 reads 350.
  ExpectVec(math::ToEuler(math::Euler(-30, 400, -10)), {330, 40, 350}, 1e-3f);
}

TEST(AngleTest, LiesBetween0And180) {
  EXPECT_NEAR(math::Angle(math::Euler(0, 0, 0), math::Euler(0, 270, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(math::Angle(math::Euler(0, 0, 0), math::Euler(0, 180, 0)), 180.0f, 1e-2f);
  Quat q = math::Euler(20, 40, 60);
  EXPECT_NEAR(math::Angle(q, -q), 0.0f, 1e-2f);  // same rotation, other sign
  EXPECT_NEAR(math::Angle(Vec3(1, 0, 0), Vec3(-1, 0, 0)), 180.0f, 1e-3f);
  EXPECT_NEAR(math::Angle(Vec3(1, 0, 0), Vec3(3, 3, 0)), 45.0f, 1e-3f);
  // A zero vector has no direction, so the result is defined as exactly 0 instead of NaN.
  EXPECT_EQ(math::Angle(Vec3(0), Vec3(1, 0, 0)), 0.0f);
}

TEST(LerpTest, ClampsT) {
  EXPECT_EQ(math::Lerp(2.0f, 10.0f, -1.0f), 2.0f);
  EXPECT_EQ(math::Lerp(2.0f, 10.0f, 0.25f), 4.0f);
  EXPECT_EQ(math::Lerp(2.0f, 10.0f, 3.0f), 10.0f);
  ExpectVec(math::Lerp(Vec3(0), Vec3(2, 4, 6), 1.5f), {2, 4, 6});
  ExpectVec(math::Lerp(Vec3(0), Vec3(2, 4, 6), -0.5f), {0, 0, 0});

  Quat a = math::Euler(0, 0, 0), b = math::Euler(0, 90, 0);
  ExpectSameRotation(math::Lerp(a, b, 2.0f), b);
  ExpectSameRotation(math::Lerp(a, b, -1.0f), a);
  // -b is the same rotation as b, but its dot product with a is negative. Blending the two without
  // flipping a sign would give a yaw of -135 instead of 45.
  Quat mid = math::Lerp(a, -b, 0.5f);  // takes the short way round
  EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
  ExpectSameRotation(mid, math::Euler(0, 45, 0));
  ExpectSameRotation(math::Slerp(a, b, 0.5f), math::Euler(0, 45, 0));
}

TEST(AngleTest, HelpersAgreeWithYaw) {
  EXPECT_NEAR(math::DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
  EXPECT_NEAR(math::DeltaAngle(10.0f, 350.0f), -20.0f, 1e-4f);
  // Halfway is 350 + 0.5 * 20 = 360, which Repeat folds to 0.
  EXPECT_NEAR(math::Repeat(math::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f), 0.0f, 1e-3f);
  // Turning from right to forward is a turn to the left: negative, like yaw.
  EXPECT_NEAR(math::SignedAngle(math::kRight, math::kForward, math::kUp), -90.0f, 1e-3f);
  ExpectVec(math::Euler(0, -90, 0) * math::kRight, math::kForward);
  ExpectVec(math::FromToRotation(math::kRight, math::kUp) * math::kRight, math::kUp);
  // Opposite vectors have a zero cross product and so no unique turning axis; whichever half turn
  // is picked, the vector must land on its opposite.
  ExpectVec(math::FromToRotation(math::kRight, -math::kRight) * math::kRight, -math::kRight);
  ExpectVec(math::FromToRotation(Vec3(0, 0, 2), Vec3(0, 3, 3)) * math::kForward, math::Normalize(Vec3(0, 1, 1)));
}

struct LookCase {
  Vec3 forward;
  Vec3 up;
  Vec3 euler;  // the rotation expected
};

TEST(LookRotationTest, PointsForwardAndKeepsUpUp) {
  // Forward need not be unit length or perpendicular to up, which just settles the roll. In the
  // last case a roll of 270 carries +Y onto +X, where 90 would carry it onto -X.
  const LookCase cases[] = {
      {{0, 0, 1}, math::kUp, {0, 0, 0}},   {{1, 0, 0}, math::kUp, {0, 90, 0}},     {{0, 0, -5}, math::kUp, {0, 180, 0}},
      {{0, -1, 1}, math::kUp, {45, 0, 0}}, {{0, 0, 1}, math::kRight, {0, 0, 270}},  // up rolled onto +X
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "forward " << c.forward.x << " " << c.forward.y << " " << c.forward.z);
    Quat q = math::LookRotation(c.forward, c.up);
    ExpectVec(q * math::kForward, math::Normalize(c.forward));
    ExpectSameRotation(q, math::Euler(c.euler));
  }
  // Looking along up still gives a proper rotation.
  Quat q = math::LookRotation(math::kUp, math::kUp);
  ExpectVec(q * math::kForward, math::kUp);
  EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(q * math::kUp, math::kUp), 0.0f, kEps);
}

// ---- transforms ----------------------------------------------------------

class TransformTest : public testing::Test {
 protected:
  // Members are initialized in declaration order, so scene has to stay ahead of the objects and
  // transforms taken from it.
  Scene scene{"transforms"};
  GameObject* parent = scene.CreateObject("Parent");
  GameObject* child = scene.CreateObject("Child");
  Transform* p = parent->transform();
  Transform* c = child->transform();

  // A child point is scaled by 2, turned so that +Z becomes +X, then moved: (0, 0, 1) goes to (0,
  // 0, 2), (2, 0, 0) and finally (3, 2, 3).
  void SetUp() override {
    p->SetLocalPosition({1, 2, 3});
    p->SetLocalRotation(math::Euler(0, 90, 0));
    p->SetLocalScale(Vec3(2));
  }
};

TEST_F(TransformTest, TransformPointIncludesScaleAndRoundTrips) {
  c->SetParent(p, false);
  c->SetLocalPosition({0, 0, 1});
  c->SetLocalScale({1, 3, 1});
  ExpectVec(p->TransformPoint({0, 0, 1}), {3, 2, 3});
  ExpectVec(c->position(), {3, 2, 3});
  // The child's scale and offset give (0, 3, 1), the parent's scale (0, 6, 2), its yaw (2, 6, 0)
  // and its position (3, 8, 3).
  ExpectVec(c->TransformPoint({0, 1, 0}), {3, 8, 3});
  ExpectVec(c->InverseTransformPoint({3, 8, 3}), {0, 1, 0});
  for (Vec3 v : {Vec3(0), Vec3(1, -2, 0.5f), Vec3(-7, 3, 11)}) {
    ExpectVec(c->InverseTransformPoint(c->TransformPoint(v)), v);
    ExpectVec(p->TransformPoint(p->InverseTransformPoint(v)), v);
  }
  ExpectVec(c->lossyScale(), {2, 6, 2});
  ExpectVec(c->forward(), {1, 0, 0});
  ExpectVec(c->right(), {0, 0, -1});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
  c->SetPosition({5, 0, -1});
  c->SetRotation(math::Euler(10, 20, 0));
  c->SetParent(p, true);
  ExpectVec(c->position(), {5, 0, -1});
  ExpectSameRotation(c->rotation(), math::Euler(10, 20, 0));
  // Keeping world scale 1 under a parent scaled by 2 needs a local scale of 0.5, so attaching has
  // to rewrite the local values.
  ExpectVec(c->lossyScale(), Vec3(1));
  EXPECT_EQ(c->parent(), p);
  EXPECT_EQ(p->GetChild(0), c);

  c->SetParent(nullptr, true);
  ExpectVec(c->position(), {5, 0, -1});
  EXPECT_EQ(p->childCount(), 0);

  c->SetLocalPosition({0, 0, 1});
  c->SetLocalRotation(Quat(1, 0, 0, 0));
  c->SetParent(p, false);
  ExpectVec(c->localPosition(), {0, 0, 1});
  ExpectVec(c->position(), {3, 2, 3});
  ExpectSameRotation(c->rotation(), math::Euler(0, 90, 0));

  p->SetParent(c);  // would make a cycle: ignored
  EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(TransformTest, LookAtAndRotate) {
  c->SetPosition({0, 0, 0});
  c->LookAt(Vec3(0, 10, 10));
  ExpectVec(c->forward(), math::Normalize(Vec3(0, 1, 1)));
  EXPECT_NEAR(c->eulerAngles().x, 315.0f, 1e-2f);  // looking up is negative pitch

  c->SetRotation(Quat(1, 0, 0, 0));
  c->Rotate({0, 90, 0});
  c->Rotate({30, 0, 0});  // about its own right axis, now world -Z
  ExpectVec(c->forward(), {kHalfRoot3, -0.5f, 0});
  c->SetRotation(Quat(1, 0, 0, 0));
  c->Rotate({0, 90, 0});
  c->Rotate({30, 0, 0}, Space::World);  // about world X
  // After the yaw, forward lies along world X, so turning about that axis rolls the object and
  // leaves forward alone.
  ExpectVec(c->forward(), {1, 0, 0});
}

}  // namespace
}  // namespace kage

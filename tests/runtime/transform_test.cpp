// Vector math and transforms: the operations movement, aiming and spawning rely on.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/math.h"
#include "runtime/testing.h"

namespace fps {
namespace {

// A plain EXPECT_TRUE would print only a bool, so both vectors are streamed. A failure is reported
// at this line rather than the caller's, which makes the printed values the way to tell loop cases
// apart.
void expect_near(Vec3 actual, Vec3 expected) {
  EXPECT_TRUE(near(actual, expected, 1e-4f)) << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                             << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(MathTest, MoveTowardsStepsByAtMostTheStepAndNeverOvershoots) {
  expect_near(move_towards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  expect_near(move_towards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  // Start and target coincide, so there is no direction to normalize; the result must still be the
  // target.
  expect_near(move_towards({2, 2, 2}, {2, 2, 2}, 1), {2, 2, 2});
  EXPECT_FLOAT_EQ(distance({1, 2, 3}, {4, 6, 3}), 5);
  // The zero vector has no length to divide by and must come back as exactly zero, not NaN.
  EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
}

TEST(MathTest, RotationsFollowTheLeftHandedAxes) {
  struct Case {
    Quat rotation;
    Vec3 forward;
  } cases[] = {
      {Quat::euler(0, 90, 0), {1, 0, 0}},    // yaw right
      {Quat::euler(0, -90, 0), {-1, 0, 0}},  // yaw left
      {Quat::euler(90, 0, 0), {0, -1, 0}},   // pitch down
      {Quat::euler(0, 180, 0), {0, 0, -1}}, {Quat::angle_axis(90, Vec3::up()), {1, 0, 0}},
  };
  // Unrotated forward is +z, so a yaw of 90 must carry it to +x and a pitch of 90 to -y.
  for (const auto& c : cases) expect_near(c.rotation * Vec3::forward(), c.forward);
}

TEST(MathTest, EulerAnglesRoundTrip) {
  Vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 0, 0}};
  for (Vec3 a : angles) {
    Quat q = Quat::euler(a);
    // This compares the rotations, whichever angles describe them; the next check is stricter and
    // wants the same three numbers back, so 270 may not return as -90, nor 350 as -10.
    EXPECT_LT(angle_between(Quat::euler(q.euler_angles()), q), 0.05f);
    expect_near(q.euler_angles(), a);
  }
}

TEST(MathTest, LookRotationPointsForwardAlongTheDirectionEvenStraightUp) {
  Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
  // Straight up and down are parallel to the usual up vector, so a cross product with it vanishes
  // there. {1, 1, 1} is not of unit length, hence the normalized expectation.
  for (Vec3 d : dirs) expect_near(Quat::look_rotation(d) * Vec3::forward(), d.normalized());
  EXPECT_EQ(angle_between(Quat::look_rotation({0, 0, 0}), Quat::identity()), 0);
  expect_near(Quat::look_rotation({1, 0, 0}) * Vec3::up(), {0, 1, 0});
}

TEST(TransformTest, WorldValuesComeThroughTheParents) {
  BareTestRuntime rt;
  auto parent = create_object("parent");
  parent->transform.local_position = {10, 0, 0};
  parent->transform.local_rotation = Quat::euler(0, 90, 0);
  auto child = create_object("child", parent);
  child->transform.local_position = {0, 0, 2};  // 2 in front of the parent

  // The parent's yaw turns the offset (0, 0, 2) into (2, 0, 0), and its position adds 10 to x.
  expect_near(child->transform.position(), {12, 0, 0});
  expect_near(child->transform.forward(), {1, 0, 0});

  child->transform.set_position({10, 5, 0});
  // World (10, 5, 0) less the parent's (10, 0, 0) leaves (0, 5, 0), which a yaw about y does not
  // change.
  expect_near(child->transform.local_position, {0, 5, 0});
  expect_near(child->transform.position(), {10, 5, 0});

  // A world rotation is set here, so the parent's yaw of 90 must be cancelled in the child's local
  // rotation.
  child->transform.set_rotation(Quat::identity());
  expect_near(child->transform.forward(), {0, 0, 1});
}

TEST(TransformTest, TranslateInOwnAxesAndLookAt) {
  BareTestRuntime rt;
  auto o = create_object("o");
  o->transform.set_euler_angles({0, 90, 0});
  // Without a space argument the step follows the object's own axes: after the yaw, its +z is
  // world +x.
  o->transform.translate({0, 0, 1});
  expect_near(o->transform.position(), {1, 0, 0});
  o->transform.translate({0, 0, 1}, Transform::Space::World);
  expect_near(o->transform.position(), {1, 0, 1});

  // From (1, 0, 1) the target lies 5 units along -z.
  o->transform.look_at({1, 0, -4});
  expect_near(o->transform.forward(), {0, 0, -1});
  o->transform.look_at(o->transform.position());  // no direction: unchanged
  expect_near(o->transform.forward(), {0, 0, -1});
}

TEST(TransformTest, ScaledParentScalesChildOffsetsAndTheInverseUndoesIt) {
  BareTestRuntime rt;
  auto parent = create_object("parent");
  parent->transform.local_scale = {2, 2, 2};
  auto child = create_object("child", parent);
  child->transform.local_position = {1, 0, 0};
  expect_near(child->transform.position(), {2, 0, 0});
  expect_near(parent->transform.inverse_transform_point({2, 0, 0}), {1, 0, 0});
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

TEST(MathTest, EulerAnglesStayExactNearStraightUpAndDown) {
  float worst = 0;
  for (float pitch = 85; pitch <= 90.01f; pitch += 0.2f) {
    for (float roll = 0; roll < 360; roll += 15) {
      Quat q = Quat::euler(pitch, 30, roll);
      // Near a pitch of 90, yaw and roll turn about almost the same axis, so different angles can
      // describe one rotation. Only the angle between the rotations is therefore compared, and the
      // worst one is kept for a single check.
      worst = std::max(worst, angle_between(q, Quat::euler(q.euler_angles())));
    }
  }
  EXPECT_LT(worst, 0.1f);
}

}  // namespace
}  // namespace fps

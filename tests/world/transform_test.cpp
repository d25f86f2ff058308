// Placement transforms: the game's angle order, composition, angles read back, and picking rows of a point.
#include <gtest/gtest.h>

#include <cmath>

#include "world/transform.h"

namespace {

using world::Transform;
using world::Vec3d;

// Rotation about one axis by `deg` as a transform: 'x', 'y' or 'z'.
Transform axis_rotation(char axis, double deg) {
  double a = deg * world::DEG_TO_RAD, s = std::sin(a), c = std::cos(a);
  Transform m = world::IDENTITY;
  auto set = [&](int row, int col, double v) { m[col * 4 + row] = v; };
  if (axis == 'y') set(0, 0, c), set(0, 2, s), set(2, 0, -s), set(2, 2, c);
  if (axis == 'x') set(1, 1, c), set(1, 2, -s), set(2, 1, s), set(2, 2, c);
  if (axis == 'z') set(0, 0, c), set(0, 1, -s), set(1, 0, s), set(1, 1, c);
  return m;
}

void expect_near(const Transform& a, const Transform& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << "element " << i;
}

TEST(Transform, AnglesComposeAsYawThenPitchThenRoll) {
  Transform want = world::matrix_product(world::matrix_product(axis_rotation('y', 30), axis_rotation('x', 20)),
                                         axis_rotation('z', 10));
  want[12] = 1, want[13] = 2, want[14] = 3;
  expect_near(world::transform_of({1, 2, 3}, {30, 20, 10}), want);
  EXPECT_EQ(world::transform_of({}, {}), world::IDENTITY);
}

TEST(Transform, AnglesReadBackFromTheMatrix) {
  for (Vec3d angles : {Vec3d{30, 20, 10}, Vec3d{-135, -45, 170}, Vec3d{0, 0, 0}, Vec3d{90, 0, -90}}) {
    auto back = world::placement_of(world::transform_of({5, -6, 7}, angles));
    EXPECT_NEAR(back.rotation_deg.x, angles.x, 1e-9);
    EXPECT_NEAR(back.rotation_deg.y, angles.y, 1e-9);
    EXPECT_NEAR(back.rotation_deg.z, angles.z, 1e-9);
    EXPECT_EQ(back.position, (Vec3d{5, -6, 7}));
  }
  // A scaled matrix has |element| > 1 where asin would give not-a-number; the clamp gives ±90.
  Transform scaled = world::transform_of({}, {0, 90, 0});
  for (double& e : scaled) e *= 2;
  EXPECT_NEAR(world::placement_of(scaled).rotation_deg.y, 90, 1e-9);
}

TEST(Transform, ProductsPlaceChildrenInTheParent) {
  // A child 2 m ahead on z of a parent at (10, 0, 0) turned by yaw 90 sits at (12, 0, 0).
  Transform parent = world::transform_of({10, 0, 0}, {90, 0, 0});
  Transform child = world::transform_of({0, 0, 2}, {0, 0, 0});
  auto at = world::placement_of(world::matrix_product(parent, child));
  EXPECT_NEAR(at.position.x, 12, 1e-12);
  EXPECT_NEAR(at.position.y, 0, 1e-12);
  EXPECT_NEAR(at.position.z, 0, 1e-12);
  EXPECT_NEAR(at.rotation_deg.x, 90, 1e-12);
  // Not commutative: the other order moves the child by the parent's offset unturned.
  auto other = world::placement_of(world::matrix_product(child, parent));
  EXPECT_NEAR(other.position.x, 10, 1e-12);
  EXPECT_NEAR(other.position.z, 2, 1e-12);
}

TEST(Transform, PointsTakeTheRowsAsked) {
  Transform m = world::transform_of({1, 2, 3}, {90, 0, 0});
  Vec3d p = scene::transform_point(m, 0, 1, 2, {0, 0, 1});
  EXPECT_NEAR(p.x, 2, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_NEAR(p.z, 3, 1e-12);
  Vec3d swapped = scene::transform_point(m, 2, 0, 3, {0, 0, 1});
  EXPECT_NEAR(swapped.x, 3, 1e-12);
  EXPECT_NEAR(swapped.y, 2, 1e-12);
  EXPECT_EQ(swapped.z, 1);  // the last row is (0, 0, 0, 1)
}

TEST(TransformDeathTest, RowBeyondThreeStops) {
  EXPECT_DEATH(scene::transform_point(world::IDENTITY, 0, 4, 2, {}), "transform row");
}

}  // namespace

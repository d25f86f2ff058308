// The geometry routines: turning about an axis, quaternion packing, the aiming frame and the component-wise
// box and matrix formulas.
#include "sim/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace sim {
namespace {

void expect_near(const Mat3& got, const Mat3& want, float tol = 1e-6f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i;
}

TEST(AxisAngleMatrix, TurnsEveryColumnAboutTheNormalisedAxis) {
  struct Case {
    Mat3 m;
    Vec3 axis;
    float angle_deg;
    Mat3 expected;
  } cases[] = {
      {IDENTITY3, {0, 1, 0}, 90, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
      {IDENTITY3, {0, 5, 0}, 90, {0, 0, -1, 0, 1, 0, 1, 0, 0}},      // normalised first
      {IDENTITY3, {1, 0, 0}, 90, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      {IDENTITY3, {0, 0, 1}, -90, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {IDENTITY3, {0, 0, 0.0001f}, 45, {0, 0, 0, 0, 0, 0, 0, 0, 0}},  // too short: the zero matrix
      {{2, 0, 0, 0, 3, 0, 0, 0, 4}, {0, 1, 0}, 180, {-2, 0, 0, 0, 3, 0, 0, 0, -4}},
  };
  for (const Case& c : cases) expect_near(axis_angle_matrix(c.m, c.axis, c.angle_deg), c.expected);
  // An angle of exactly 0 gives the matrix back, even with a zero axis.
  Mat3 odd{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(axis_angle_matrix(odd, {0, 0, 0}, 0.0f), odd);
  // 1e6 degrees is clamped to 1000 radians.
  expect_near(axis_angle_matrix(IDENTITY3, {0, 1, 0}, 1e6f),
              axis_angle_matrix(IDENTITY3, {0, 1, 0}, 1000.0f / 0.017453292f), 1e-4f);
  Mat3 r = axis_angle_matrix(IDENTITY3, {0, 1, 0}, 1e6f);
  EXPECT_NEAR(r[0], std::cos(1000.0), 1e-5);
  EXPECT_TRUE(std::isnan(axis_angle_matrix(IDENTITY3, {0, 1, 0}, NAN)[0]));
}

TEST(AxisAngleMatrix, AnglesComposeAsYawPitchRoll) {
  Mat3 m = rotation_from_angles(30, 20, 10);
  Mat3 want = axis_angle_matrix(axis_angle_matrix(axis_angle_matrix(IDENTITY3, {0, 0, 1}, 10), {1, 0, 0}, 20),
                                {0, 1, 0}, 30);  // Ry · Rx · Rz applied to the identity
  expect_near(m, want, 1e-6f);
}

TEST(MatrixToQuaternion, PacksAsTheGameSendsIt) {
  struct Case {
    Mat3 m;
    std::array<int16_t, 4> expected;
  } cases[] = {
      {IDENTITY3, {0, 0, 0, 32767}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 32767, 0}},
      {{0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, -23170, 0, 23170}},  // 90 degrees about y
      {{0, 0, 1, 0, 1, 0, -1, 0, 0}, {0, 23170, 0, 23170}},   // 270 degrees about y
      {{-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 32767, 0, 0}},      // 180 about y: the m4 branch
      {{1, 0, 0, 0, -1, 0, 0, 0, -1}, {32767, 0, 0, 0}},      // 180 about x: the m0 branch
  };
  for (const Case& c : cases) EXPECT_EQ(unpack_quaternion(matrix_to_quaternion(c.m)), c.expected);
  EXPECT_EQ(matrix_to_quaternion(IDENTITY3), uint64_t{32767} << 48);
  // The column-stored rotation by θ about n packs as (−n·sin(θ/2), cos(θ/2)).
  auto q = unpack_quaternion(matrix_to_quaternion(axis_angle_matrix(IDENTITY3, {1, 0, 0}, 60)));
  EXPECT_EQ(q[0], static_cast<int16_t>(std::lround(-0.5 * 32767)));
  EXPECT_EQ(q[3], static_cast<int16_t>(std::lround(std::cos(std::numbers::pi / 6) * 32767)));
}

TEST(AimBasis, ForwardIsColumnTwo) {
  expect_near(aim_basis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0, 0, -1, 0, 1, 0, 1, 0, 0});
  expect_near(aim_basis({1, 1, 1}, {1, 1, 5}, {0, 1, 0}), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Parallel to up, or no direction at all: the side and up columns are zero.
  expect_near(aim_basis({0, 0, 0}, {0, 3, 0}, {0, 1, 0}), {0, 0, 0, 0, 0, 0, 0, 1, 0});
  expect_near(aim_basis({2, 2, 2}, {2, 2, 2}, {0, 1, 0}), {0, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(ComponentFormulas, BoxesPointsAndMatrixProducts) {
  // The obstacle radius case: scale (2, 1, 1), box (−1, 0, −1) to (1, 2, 1).
  EXPECT_EQ(scaled_box_centre({-1, 0, -1}, {1, 2, 1}, {2, 1, 1}), (Vec3{0, 1, 0}));
  Vec3 half = scaled_box_half_size({-1, 0, -1}, {1, 2, 1}, {2, 1, 1});
  EXPECT_EQ(half, (Vec3{2, 1, 1}));
  EXPECT_FLOAT_EQ(std::sqrt(base::dot(half, half)), std::sqrt(6.0f));
  EXPECT_EQ(scaled_box_half_size({-1, 0, -1}, {1, 2, 1}, {-2, 1, 1}), (Vec3{2, 1, 1}));
  EXPECT_EQ(scaled_box_centre({1, 2, 3}, {3, 4, 5}, {-1, 1, 2}), (Vec3{-2, 3, 8}));

  std::array<std::array<double, 4>, 4> pts = {{{1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}, {9, 9, 9, 9}}};
  auto sel = select_points(pts);
  EXPECT_EQ(sel[0], (Vec3{1, 2, 3}));
  EXPECT_EQ(sel[2], (Vec3{7, 8, 9}));

  Mat3 m{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(matrix_row_product({1, 0, 0}, m), (Vec3{1, 2, 3}));
  EXPECT_EQ(matrix_row_product({1, 1, 1}, m), (Vec3{12, 15, 18}));
  EXPECT_EQ(create::column_transform({10, 20, 30}, m, {0, 1, 0}), (Vec3{14, 25, 36}));
}

}  // namespace
}  // namespace sim

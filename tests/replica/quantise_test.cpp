// The quantisation steps (halves away from zero, saturation, not-a-number to 0), the wrapping integer
// differences and their rebuild, and the orientation quaternion and view direction of a column-stored rotation.
#include "replica/quantise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/frames.h"
#include "sim/geometry.h"

namespace replica {
namespace {

TEST(Quantise, RoundsHalvesAwayFromZeroAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    float steps;
    float expected;
  };
  const Case cases[] = {
      {1.0004f, POSITION_STEPS, 1.0f},
      {1.00049f, POSITION_STEPS, 1.0009765625f},
      {1.00048828125f, POSITION_STEPS, 1.0009765625f},  // exactly half a step
      {-0.00048828125f, POSITION_STEPS, -0.0009765625f},
      {nan, POSITION_STEPS, 0.0f},
      {3.0e6f, POSITION_STEPS, 2097152.0f},  // 2^31 - 1 steps, back to a float: 2^21 m
      {-3.0e6f, POSITION_STEPS, -2097152.0f},
      {std::numeric_limits<float>::infinity(), VELOCITY_STEPS, 8388608.0f},
      {0.5f / 256.0f, VELOCITY_STEPS, 1.0f / 256.0f},
      {-0.5f / 1024.0f, SPIN_STEPS, -1.0f / 1024.0f},
      {45.0078125f, ANGLE_STEPS, 45.015625f},  // half of 1/64 degree
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quantise(c.value, c.steps), c.expected) << c.value << " at " << c.steps;
  }
  EXPECT_FALSE(std::signbit(quantise(-0.0f, POSITION_STEPS)));
}

TEST(Quantise, DifferencesWrapAndRebuildTheCurrentValue) {
  const float top = quantise(3.0e6f, POSITION_STEPS);
  // Saturated in both: no change. Back to 0: -(2^31 - 1) steps, which rebuilds 0.
  EXPECT_EQ(quantise_delta3({top, 0, 0}, {top, 0, 0}, POSITION_STEPS), (std::array<int32_t, 3>{0, 0, 0}));
  auto back = quantise_delta3({0, 0, 0}, {top, 0, 0}, POSITION_STEPS);
  EXPECT_EQ(back[0], -2147483647);
  EXPECT_EQ(add_steps3({top, 0, 0}, back, POSITION_STEPS).x, 0.0f);
  // From the bottom to the top wraps around the 32-bit range.
  const float bottom = quantise(-3.0e6f, POSITION_STEPS);
  auto up = quantise_delta3({top, 0, 0}, {bottom, 0, 0}, POSITION_STEPS);
  EXPECT_EQ(up[0], -1);
  EXPECT_EQ(add_steps3({bottom, 0, 0}, up, POSITION_STEPS).x, top);
}

TEST(Quantise, QuaternionDifferencesWrapModulo16Bits) {
  EXPECT_EQ(add_delta4({32767, 0, 0, 0}, {-65535, 0, 0, 0}), (Quaternion{-32768, 0, 0, 0}));
  EXPECT_EQ(add_delta4({-32768, 5, 0, 1}, {65535, -5, 0, 0}), (Quaternion{32767, 0, 0, 1}));
}

// The record stores the local axes as columns; the quaternion on the wire is the object's own rotation (local
// to world), and the view direction its local z axis.
TEST(Orientation, QuaternionAndViewDirectionOfKnownAngles) {
  struct Case {
    float yaw, pitch, roll;
    Quaternion q;
    Vec3 view;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0, 32767}, {0, 0, 1}},
      {90, 0, 0, {0, 23170, 0, 23170}, {1, 0, 0}},
      {270, 0, 0, {0, -23170, 0, 23170}, {-1, 0, 0}},
      {0, 90, 0, {23170, 0, 0, 23170}, {0, -1, 0}},
      {90, 30, 45, {14105, 18382, 3024, 22972}, {0.8660254f, -0.5f, 0}},
  };
  for (const Case& c : cases) {
    sim::Mat3 m = sim::rotation_from_angles(c.yaw, c.pitch, c.roll);
    Quaternion q = orientation_quaternion(m);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.q[i], 1) << c.yaw << "/" << c.pitch << "/" << c.roll;
    Vec3 v = sim::view_direction(m);
    EXPECT_NEAR(v.x, c.view.x, 1e-6f);
    EXPECT_NEAR(v.y, c.view.y, 1e-6f);
    EXPECT_NEAR(v.z, c.view.z, 1e-6f);
  }
  // Handed the stored values as they are, the packing routine would give the inverse rotation.
  Quaternion inverse = sim::unpack_quaternion(sim::matrix_to_quaternion(sim::rotation_from_angles(90, 0, 0)));
  EXPECT_EQ(inverse, (Quaternion{0, -23170, 0, 23170}));
}

TEST(Orientation, RowsOfAColumnStoredMatrixAreItsTranspose) {
  sim::Mat3 columns{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(rows_of(columns), (sim::Mat3{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

}  // namespace
}  // namespace replica

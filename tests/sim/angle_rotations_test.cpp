// The two ways a (yaw, pitch, roll) triple becomes a rotation: written out from 32-bit sines and cosines
// (`angles_rotation`) and turned step by step about the identity's own axes (`rotation_from_angles`). Both are
// Ry(yaw) · Rx(pitch) · Rz(roll) with right-handed turns, y up, stored as the local axes column by column; they
// agree to float rounding, not bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "sim/frames.h"
#include "sim/geometry.h"

namespace sim {
namespace {

struct Case {
  Vec3 angles;  // yaw, pitch, roll in degrees
  Vec3 x, y, z;  // the local axes in the parent's coordinates
};

// Ry(yaw) · Rx(pitch) · Rz(roll) multiplied out in double precision, with
// Ry(a) = [cos a, 0, sin a; 0, 1, 0; -sin a, 0, cos a], Rx(b) = [1, 0, 0; 0, cos b, -sin b; 0, sin b, cos b],
// Rz(c) = [cos c, -sin c, 0; sin c, cos c, 0; 0, 0, 1] (rows written left to right); element [row][column].
using M = std::array<std::array<double, 3>, 3>;
M product(const M& a, const M& b) {
  M out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  }
  return out;
}
M yaw_pitch_roll(Vec3 deg) {
  const double k = 0.017453292519943295;
  const double a = deg.x * k, b = deg.y * k, c = deg.z * k;
  const M ry{{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
  const M rx{{{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}}};
  const M rz{{{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}}};
  return product(product(ry, rx), rz);
}

void expect_axes(const Mat3& m, const std::array<Vec3, 3>& axes, float tolerance, const char* what, Vec3 angles) {
  for (int col = 0; col < 3; ++col) {
    const Vec3 want = axes[static_cast<size_t>(col)];
    const Vec3 got{m[col * 3], m[col * 3 + 1], m[col * 3 + 2]};
    EXPECT_NEAR(got.x, want.x, tolerance) << what << " (" << angles.x << ", " << angles.y << ", " << angles.z
                                          << ") axis " << col;
    EXPECT_NEAR(got.y, want.y, tolerance) << what << " (" << angles.x << ", " << angles.y << ", " << angles.z
                                          << ") axis " << col;
    EXPECT_NEAR(got.z, want.z, tolerance) << what << " (" << angles.x << ", " << angles.y << ", " << angles.z
                                          << ") axis " << col;
  }
}

// Triples in which all three angles turn, so that the order of the turns and the sense of each show: (30, 20, 10)
// and (10, 20, 30) differ, a pitch past 90 degrees flips the view over, and whole quarter turns land on the axes.
TEST(AngleRotations, BothBuildYawThenPitchThenRoll) {
  for (const Case& c : std::vector<Case>{
           {{30, 20, 10}, {0.8825641f, 0.1631759f, -0.4409696f}, {0.0180283f, 0.9254166f, 0.3785223f},
            {0.4698463f, -0.3420201f, 0.8137977f}},
           {{10, 20, 30}, {0.8825641f, 0.4698463f, 0.0180283f}, {-0.4409696f, 0.8137977f, 0.3785223f},
            {0.1631759f, -0.3420201f, 0.9254166f}},
           {{90, 45, 0}, {0, 0, -1}, {0.7071068f, 0.7071068f, 0}, {0.7071068f, -0.7071068f, 0}},
           {{0, 90, 90}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
           {{90, 90, 90}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
           {{-45, 30, 120}, {-0.6597396f, 0.75f, -0.0473672f}, {-0.4355957f, -0.4330127f, -0.7891491f},
            {-0.6123724f, -0.5f, 0.6123724f}},
           {{180, -60, 45}, {-0.7071068f, 0.3535534f, 0.6123724f}, {0.7071068f, 0.3535534f, 0.6123724f},
            {0, 0.8660254f, -0.5f}},
           {{270, 10, -170}, {0.0301537f, -0.1710101f, -0.9848078f}, {0.1710101f, -0.9698463f, 0.1736482f},
            {-0.9848078f, -0.1736482f, 0}},
           {{45, -89, 30}, {0.2588729f, 0.0087262f, -0.965872f}, {-0.9658326f, 0.0151142f, -0.2587258f},
            {0.0123407f, 0.9998477f, 0.0123407f}},
           {{120, 135, -75}, {-0.7209159f, 0.6830127f, 0.1173625f}, {-0.3244693f, -0.1830127f, -0.9280227f},
            {-0.6123724f, -0.7071068f, 0.3535534f}},
       }) {
    const std::array<Vec3, 3> axes{c.x, c.y, c.z};
    expect_axes(angles_rotation(c.angles), axes, 1e-6f, "written out", c.angles);
    expect_axes(rotation_from_angles(c.angles.x, c.angles.y, c.angles.z), axes, 1e-6f, "turned step by step",
                c.angles);
  }
}

// Over whole-degree triples every 15 degrees, both stay within float rounding of the product of the three turns.
TEST(AngleRotations, BothStayWithinRoundingOfTheProductOfTheThreeTurns) {
  for (int yaw = -180; yaw <= 180; yaw += 15) {
    for (int pitch = -90; pitch <= 90; pitch += 15) {
      for (int roll = -180; roll <= 180; roll += 15) {
        const Vec3 angles{static_cast<float>(yaw), static_cast<float>(pitch), static_cast<float>(roll)};
        const M want = yaw_pitch_roll(angles);
        std::array<Vec3, 3> axes{};
        for (int col = 0; col < 3; ++col) {
          axes[static_cast<size_t>(col)] = Vec3{static_cast<float>(want[0][col]), static_cast<float>(want[1][col]),
                                                static_cast<float>(want[2][col])};
        }
        expect_axes(angles_rotation(angles), axes, 1e-6f, "written out", angles);
        expect_axes(rotation_from_angles(angles.x, angles.y, angles.z), axes, 1e-6f, "turned step by step",
                    angles);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace sim

// The bot's random stream against the published SplitMix64 generator, and the intercept solution's four cases.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bots/individual/pilot/intercept.h"
#include "bots/individual/random.h"
#include "reference_stream.h"

namespace {

TEST(RandomStream, DrawsAreTheTop24BitsOfThePublishedSplitMix64) {
  life::RandomStream stream{.state = 1234567};
  fire_test::Reference reference{1234567};
  for (int i = 0; i < 100; ++i) EXPECT_EQ(stream.uniform(), reference.uniform()) << i;
  EXPECT_EQ(stream.state, reference.state);
}

TEST(RandomStream, NormalAndLogNormalTakeTwoDrawsFirstThenSecond) {
  life::RandomStream stream{.state = 99};
  fire_test::Reference reference{99};
  const double a = reference.uniform();
  const double b = reference.uniform();
  const double n = std::cos(2 * std::numbers::pi * b) * std::sqrt(-2 * std::log(std::max(a, 1e-6)));
  EXPECT_EQ(stream.normal(), n);
  EXPECT_EQ(stream.state, reference.state);
  const double a2 = reference.uniform();
  const double b2 = reference.uniform();
  const double n2 = std::cos(2 * std::numbers::pi * b2) * std::sqrt(-2 * std::log(std::max(a2, 1e-6)));
  EXPECT_EQ(stream.log_normal(0.5), std::exp(0.5 * n2));
  EXPECT_EQ(stream.state, reference.state);
}

struct InterceptCase {
  const char* name;
  sim::Vec3 shooter, shooter_velocity, target, target_velocity;
  float speed, drop;
  uint32_t found;
  sim::Vec3 aim;
  float t;
};

TEST(Intercept, TheFourCases) {
  const InterceptCase cases[] = {
      // At rest straight ahead: t = distance / speed, the aim the target plus the drop term.
      {"resting target", {0, 0, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, 0}, 200, -9.8f, 1, {0, -0.5f * 9.8f * 0.25f, 100},
       0.5f},
      // Flying away faster than the projectile.
      {"faster away", {0, 0, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, 300}, 200, 0, 0, {}, 0},
      // As fast as the projectile and approaching: t = -c / b = 100² / (2 × 100 × 50) = 1.
      {"equal approaching", {0, 0, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, -50}, 50, 0, 1, {0, 0, 50}, 1},
      {"equal receding", {0, 0, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, 50}, 50, 0, 0, {}, 0},
      // Both roots positive: the target closes at 150 m/s on a 100 m/s projectile from 100 m; roots 0.4 and 2.
      {"both positive", {0, 0, 0}, {0, 0, 0}, {0, 0, 100}, {0, 0, -150}, 100, 0, 1, {0, 0, 40}, 0.4f},
      // A moving shooter: only the relative velocity counts.
      {"moving shooter", {0, 0, 0}, {0, 0, 50}, {0, 0, 100}, {0, 0, 50}, 200, 0, 1, {0, 0, 100}, 0.5f},
  };
  for (const InterceptCase& c : cases) {
    const pilot::InterceptSolution s =
        pilot::intercept(c.shooter, c.shooter_velocity, c.target, c.target_velocity, c.speed, c.drop);
    EXPECT_EQ(s.found, c.found) << c.name;
    if (!s.found || !c.found) continue;
    EXPECT_NEAR(s.t, c.t, 1e-5) << c.name;
    EXPECT_NEAR(s.aim.x, c.aim.x, 1e-4) << c.name;
    EXPECT_NEAR(s.aim.y, c.aim.y, 1e-4) << c.name;
    EXPECT_NEAR(s.aim.z, c.aim.z, 1e-4) << c.name;
  }
}

TEST(Intercept, ATargetAtTheMuzzleOrNotANumberGivesNone) {
  EXPECT_EQ(pilot::intercept({}, {}, {}, {}, 100, 0).found, 0u);
  const float nan = std::nanf("");
  EXPECT_EQ(pilot::intercept({}, {}, {nan, 0, 0}, {}, 100, 0).found, 0u);
}

}  // namespace

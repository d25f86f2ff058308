// The rigid body's step: rest and waking, the limits on the accumulators, drag in air and water, the turn by the
// spin, and the soldier body's rule that keeps his counter and never turns him.
#include "physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/create/soldiers.h"

namespace {

using sim::Vec3;

constexpr float DT = 1.0f / 30.0f;

// A body as the builders make one: awake, box and mass from its template.
sim::BodyState awake_body() {
  sim::BodyState b;
  b.rest_counter = sim::REST_COUNTER_AWAKE;
  b.gravity_scale = 1.0f;
  return b;
}

float length2(Vec3 v) { return dot(v, v); }

TEST(Settle, AFallingBodyStaysAwakeAndGathersGravity) {
  sim::BodyState b = awake_body();
  physics::settle(b, DT);  // the first step only gathers gravity
  EXPECT_EQ(b.accel, (Vec3{0, -14.73f, 0}));
  EXPECT_FLOAT_EQ(length2(b.accel), 216.9729f);
  for (int i = 0; i < 30; ++i) physics::settle(b, DT);
  EXPECT_EQ(b.rest_counter, 100);
  EXPECT_NEAR(b.velocity.y, -14.73f, 1e-3f);
  b.gravity_scale = 0;
  physics::settle(b, DT);
  EXPECT_EQ(b.accel, (Vec3{}));
}

TEST(Settle, AQuietBodyCountsDownAndRestsOnTheStepThatReachesZero) {
  // Held so that nothing accelerates it, slower than 0.5 m/s and turning slower than 0.5 rad/s.
  sim::BodyState b = awake_body();
  b.velocity = {0.4f, 0, 0};
  b.spin = {0, 0.4f, 0};
  b.gravity_scale = 0;
  for (int i = 1; i < 100; ++i) {
    physics::settle(b, DT);
    ASSERT_EQ(b.rest_counter, 100 - i);
  }
  const Vec3 at = b.position;
  physics::settle(b, DT);
  EXPECT_EQ(b.rest_counter, 0);
  EXPECT_EQ(b.velocity, (Vec3{}));
  EXPECT_EQ(b.spin, (Vec3{}));
  EXPECT_EQ(b.position, at) << "the step that reaches 0 does not move it";
  for (int i = 0; i < 10; ++i) physics::settle(b, DT);
  EXPECT_EQ(b.position, at);
  EXPECT_EQ(b.accel, (Vec3{})) << "no gravity gathered at rest";
}

TEST(Settle, ANegativeCounterNeverChangesAndNeverMoves) {
  sim::BodyState b = awake_body();
  b.rest_counter = -1;
  b.velocity = {5, 0, 0};
  physics::push(b, {1, 0, 0}, {0, 100, 0});
  EXPECT_EQ(b.rest_counter, -1);
  physics::settle(b, DT);
  EXPECT_EQ(b.rest_counter, -1);
  EXPECT_EQ(b.position, (Vec3{}));
  EXPECT_EQ(b.velocity, (Vec3{}));
}

TEST(Settle, LongAccumulatorsAreScaledOrLeftOut) {
  struct Case {
    Vec3 accel, contact;
    float expected_speed;  // |velocity| after one step from rest
  };
  const Case cases[] = {
      {{2000, 0, 0}, {}, 1000 * DT},           // scaled to 1000
      {{}, {300, 0, 0}, 0},                    // contact acceleration over 250: left out
      {{}, {249, 0, 0}, 249 * DT},             // under it: in full
      {{999, 0, 0}, {0, 200, 0}, std::sqrt(999 * DT * 999 * DT + 200 * DT * 200 * DT)},
  };
  for (const Case& c : cases) {
    sim::BodyState b = awake_body();
    b.accel = c.accel;
    b.contact_accel = c.contact;
    physics::settle(b, DT);
    EXPECT_NEAR(std::sqrt(length2(b.velocity)), c.expected_speed, 1e-3f) << c.accel.x << " " << c.contact.x;
    EXPECT_EQ(b.contact_accel, (Vec3{}));
    EXPECT_EQ(b.grip_count, 0.0f);
  }
}

TEST(Settle, ANonFiniteAccelerationIsDroppedWholeAndTheBodyStillMoves) {
  sim::BodyState b = awake_body();
  b.velocity = {3, 0, 0};
  b.accel = {5, std::numeric_limits<float>::quiet_NaN(), 7};
  physics::settle(b, DT);
  EXPECT_EQ(b.velocity, (Vec3{3, 0, 0}));
  EXPECT_FLOAT_EQ(b.position.x, 3 * DT);
}

TEST(Settle, AShapedBodyUnderWaterDragsTwentyFiveTimesHarder) {
  auto drag_after = [](float immersion) {
    sim::BodyState b = awake_body();
    b.shaped = true;
    b.box = sim::BodyBox{.min = {-1, 0, -1}, .max = {1, 2, 1}};
    b.drag = 0.01f;
    b.mass = 100;
    b.gravity_scale = 0;
    b.immersion = immersion;
    b.velocity = {0, 0, 1};
    physics::settle(b, DT);
    return 1.0f - b.velocity.z;
  };
  const float air = drag_after(0);
  EXPECT_GT(air, 0);
  // W enters both the speed and the relative velocity: 625 times the slowing, to the step's rounding.
  EXPECT_NEAR(drag_after(2) / air, 625.0f, 625.0f * 0.005f);
  EXPECT_EQ(drag_after(4), drag_after(2)) << "deeper than the box is no deeper";
}

TEST(Settle, ASpinAtTheThresholdDoesNotTurn) {
  sim::BodyState b = awake_body();
  b.gravity_scale = 0;
  b.velocity = {1, 0, 0};  // keeps it awake
  // 0.001 is not a float: the one below it squares to less than 0.000001, the one above to more.
  b.spin = {0, std::nextafter(0.001f, 0.0f), 0};
  physics::settle(b, DT);
  EXPECT_EQ(b.orientation, sim::IDENTITY3);
  b.spin = {0, 0.001f, 0};
  physics::settle(b, DT);
  EXPECT_NE(b.orientation, sim::IDENTITY3);
  b.spin = {0, 1, 0};
  physics::settle(b, DT);
  EXPECT_LT(b.orientation[2], 0.0f) << "a positive spin about +y turns the x axis towards -z";
}

TEST(Settle, ASoldiersBodyKeepsItsCounterAndNeverTurns) {
  sim::Mover m;
  m.body = awake_body();
  m.parts.push_back(create::soldier_part("Soldier"));
  m.body.rest_counter = 7;
  m.body.spin = {0, 3, 0};
  m.body.spin_accel = {0, 5, 0};
  m.body.velocity = {0, 0, 2};
  physics::settle_mover(m, DT);
  EXPECT_EQ(m.body.rest_counter, 7);
  EXPECT_EQ(m.body.orientation, sim::IDENTITY3);
  EXPECT_EQ(m.body.spin, (Vec3{}));
  EXPECT_FLOAT_EQ(m.body.position.z, 2 * DT);

  sim::Mover crate;
  crate.body = awake_body();
  crate.body.rest_counter = 7;
  crate.body.velocity = {0, 0, 2};
  physics::settle_mover(crate, DT);
  EXPECT_EQ(crate.body.rest_counter, 100);
}

}  // namespace

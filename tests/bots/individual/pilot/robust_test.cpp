// The pilot bodies on bad views and over long runs: a vehicle at a NaN position or speed, off the terrain, or
// destroyed in flight gives finite inputs; two runs of 3,000 ticks fly the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

// The pilot bodies run inside full game ticks, and the tests look at the inputs the controller
// recorded or at the vehicle's path. Each case builds a fresh PilotSim, so no bot state or random
// stream carries over from one to the next. Boarding happens at a good position, and the bad state
// or the damage comes only once the bot is seated.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct Bad {
  Vec3 position;
  Vec3 velocity;
  const char* what;
};

TEST(PilotRobust, BadVehicleStatesGiveFiniteInputs) {
  const std::vector<Bad> states{
      {{NaN, 300, 600}, {0, 0, 60}, "NaN position"},
      {{600, 300, 600}, {NaN, NaN, NaN}, "NaN velocity"},
      {{-5000, 300, -5000}, {0, 0, 60}, "off the terrain"},
      {{-5000, 1, -5000}, {0, 0, 0}, "on the ground off the terrain"},
  };
  for (Body body : {Body::Fly, Body::Helicopter, Body::Airship}) {
    for (bool flying : {false, true}) {
      for (const Bad& b : states) {
        PilotSim ps;
        ps.flown.body = body;
        const std::string_view name =
            body == Body::Fly ? gamemaker::DEMO_PLANE : gamemaker::DEMO_TRANSPORT_HELICOPTER;
        ASSERT_TRUE(ps.board(name, {600, 300, 600}));
        ps.flown.before = [flying](Flown& f, const sim::BotView&) {
          // A body that sets `flying` itself keeps it; the case only forces it on, so both the
          // start and the flight meet the bad state.
          f.state.flying = f.state.flying || flying;
          f.state.dogfight_allowed = true;
          f.state.vtol_allowed = true;
        };
        for (int i = 0; i < 10; ++i) {
          // Placed again before every tick, since the simulation may move the vehicle after the
          // bot has seen it.
          ps.place(b.position, b.velocity, attitude(0));
          ps.tick();
          for (const sim::ControlInput& in : ps.flown.inputs) {
            ASSERT_TRUE(std::isfinite(in.value)) << b.what << " input " << in.input;
          }
        }
        // The count rises only when the controller finds the bot in seat 0, so 10 shows that the
        // finite checks read fresh inputs on every tick.
        EXPECT_EQ(ps.flown.ticks, 10) << b.what;
      }
    }
  }
}

TEST(PilotRobust, AnAircraftDestroyedInFlightStopsNothing) {
  PilotSim ps;
  ps.flown.body = Body::Helicopter;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_HELICOPTER, {600, 300, 600}));
  ps.run(5);
  ASSERT_GT(ps.flown.ticks, 0);
  sim::Armour& armour = *ps.sim.control_objects[ps.vehicle].armour;
  armour.hit_points = 0;
  ps.run(30 * 5);
  // Once the bot has no seat the controller returns early, so these are the inputs of its last
  // seated tick.
  for (const sim::ControlInput& in : ps.flown.inputs) EXPECT_TRUE(std::isfinite(in.value));
}

// Everything the bot did, tick by tick, and where its aircraft went.
std::vector<std::pair<uint64_t, float>> flight_record(Body body, std::string_view name, Vec3 at, Vec3 velocity) {
  PilotSim ps;
  ps.flown.body = body;
  std::vector<std::pair<uint64_t, float>> record;
  // An empty record stands for a failed boarding, because ASSERT_TRUE cannot be used in a function
  // that returns a value.
  if (!ps.board(name, at)) return record;
  ps.place(at, velocity, attitude(0));
  for (int i = 0; i < 3000; ++i) {
    ps.tick();
    for (const sim::ControlInput& in : ps.flown.inputs) record.emplace_back(in.input, in.value);
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    // The position shares the list with the inputs under the tags 1000 to 1002, so one comparison
    // covers both.
    record.emplace_back(1000, p.x);
    record.emplace_back(1001, p.y);
    record.emplace_back(1002, p.z);
  }
  return record;
}

TEST(PilotRobust, TwoRunsFlyTheSameWay) {
  struct Case {
    Body body;
    std::string_view name;
    Vec3 at;
    Vec3 velocity;
  };
  const std::vector<Case> cases{
      {Body::Fly, gamemaker::DEMO_PLANE, {600, 300, 600}, {0, 3, 60}},
      {Body::Helicopter, gamemaker::DEMO_TRANSPORT_HELICOPTER, {300, 40, 230}, {}},
  };
  for (const Case& c : cases) {
    const auto a = flight_record(c.body, c.name, c.at, c.velocity);
    const auto b = flight_record(c.body, c.name, c.at, c.velocity);
    // Two empty records would be equal; a full run holds at least 3 × 3000 = 9000 entries.
    ASSERT_GT(a.size(), 3000u);
    EXPECT_EQ(a, b) << c.name;
  }
}

}  // namespace
}  // namespace pilot_test

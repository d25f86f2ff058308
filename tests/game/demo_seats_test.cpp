// Seats of the demo jeep through the tick, reached with the keys a client sends: the use key enters and leaves
// but not within a second of the last change nor straight after a shot, and a seat key asks for a taken seat,
// which is waited for 15 s; the driver's keys reach the jeep in the tick he gets in, and its engine starts in the
// next.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <variant>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "sim/create/object_factory.h"
#include "sim/firearms/firearm_template.h"
#include "sim/frames.h"
#include "support/demo_players.h"

namespace sim::testing {
namespace {

constexpr Vec3 MEET{950, 0, 900};  // open ground between the bases
constexpr Vec3 DRIVER_DOOR{-1.2f, 0, 0.2f};  // the driver's entry point in the jeep's frame, at ground level

class DemoSeats : public ::testing::Test {
 protected:
  DemoSeats() : game_(gamemaker::demo_level_or_stop()) {}

  // A jeep facing north whose driver's door is where the player stands.
  ObjectRow jeep_beside(PlayerRow p) {
    const Vec3 at = game_.at(p) - DRIVER_DOOR;
    const auto made = create::create_object(
        game_.sim, gamemaker::DEMO_JEEP, {at.x, game_.sim.level.world.height_normal(at.x, at.z).height_m + 0.3f, at.z},
        IDENTITY3);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
    game_.settle();
    return std::get<ObjectRow>(*made);
  }
  ControlObject& at(ObjectRow r) { return game_.sim.control_objects[r]; }

  DemoPlayers game_;
};

TEST_F(DemoSeats, TheUseKeyEntersAndLeavesButNotWithinASecondOfTheLastChange) {
  const PlayerRow p = game_.join(Side::One);  // with the assault kit's gun in his hands
  ASSERT_TRUE(game_.go({{p, MEET}}, 40 * 60 * 30, 0.3f));
  game_.settle();
  const ObjectRow jeep = jeep_beside(p);
  const auto in = [&] { return game_.object(p).in_vehicle; };
  game_.use(p);
  ASSERT_EQ(in(), jeep);
  game_.use(p);
  EXPECT_EQ(in(), jeep) << "the same second: he stays";
  game_.run(30);
  game_.use(p);
  ASSERT_FALSE(in()) << "a second later he gets out";
  game_.use(p);
  EXPECT_FALSE(in()) << "and does not get in again within the second";
  game_.run(30);
  game_.use(p);
  ASSERT_EQ(in(), jeep);
  game_.run(30);
  game_.use(p);
  ASSERT_FALSE(in());
  game_.run(60);

  // Straight after a shot he is not settled and enters nothing; settled again, he does.
  game_.press(p, {{firearms::INPUT_FIRE, 1.0f}});
  ASSERT_FALSE(entry::settled(*game_.object(p).soldier_anim)) << "his shot";
  game_.use(p);
  EXPECT_FALSE(in());
  game_.run(60);
  game_.use(p);
  EXPECT_EQ(in(), jeep);
}

TEST_F(DemoSeats, ATakenSeatIsWaitedForFifteenSeconds) {
  const PlayerRow a = game_.join(Side::One);
  const PlayerRow b = game_.join(Side::One);
  ASSERT_TRUE(game_.go({{a, MEET}, {b, MEET + Vec3{0, 0, -6}}}, 40 * 60 * 30, 0.3f));
  game_.settle();
  const ObjectRow jeep = jeep_beside(a);
  game_.use(a);
  ASSERT_EQ(game_.object(a).in_vehicle, jeep);
  ASSERT_EQ(game_.object(a).seat, 0u) << "the driver's seat";
  // The other walks up to the door and gets the seat that is free.
  ASSERT_TRUE(game_.go({{b, MEET}}, 600, 0.3f));
  game_.settle(10);
  game_.use(b);
  ASSERT_EQ(game_.object(b).in_vehicle, jeep);
  ASSERT_EQ(game_.object(b).seat, 1u);

  // The driver asks for the passenger's seat with its seat key: it is taken, so he waits for it.
  game_.press(a, {{entry::INPUT_SEAT_FIRST + 1, 1.0f}});
  ASSERT_TRUE(game_.object(a).seat_request);
  EXPECT_EQ(game_.object(a).seat_request->seat, 1u);
  game_.run(10 * 30);
  EXPECT_EQ(game_.object(a).seat, 0u) << "still taken 10 s later";
  game_.use(b);
  ASSERT_FALSE(game_.object(b).in_vehicle);
  game_.tick();
  EXPECT_EQ(game_.object(a).seat, 1u) << "the seat came free: he moves over";
  EXPECT_EQ(at(jeep).occupants[1], game_.soldier(a));
  EXPECT_FALSE(at(jeep).occupants[0]);
  EXPECT_FALSE(game_.object(a).seat_request);

  // After 15 s a request is dropped, even when the seat has come free.
  const Vec3 door = at(jeep).mover.body.position + multiply(at(jeep).mover.body.orientation, DRIVER_DOOR);
  ASSERT_TRUE(game_.go({{b, door}}, 600, 0.3f));
  game_.settle(30);
  game_.use(b);
  ASSERT_EQ(game_.object(b).in_vehicle, jeep);
  ASSERT_EQ(game_.object(b).seat, 0u);
  game_.press(a, {{entry::INPUT_SEAT_FIRST, 1.0f}});
  ASSERT_TRUE(game_.object(a).seat_request);
  game_.run(15 * 30 + 1);
  game_.use(b);
  ASSERT_FALSE(game_.object(b).in_vehicle);
  game_.tick();
  EXPECT_EQ(game_.object(a).seat, 1u);
  EXPECT_FALSE(game_.object(a).seat_request);
  EXPECT_FALSE(at(jeep).occupants[0]);
}

TEST_F(DemoSeats, TheUseKeyAndTheThrottleOfOneTickSeatTheDriverAndReachTheJeepItsEngineStartsTheNext) {
  const PlayerRow p = game_.join(Side::One);
  ASSERT_TRUE(game_.go({{p, MEET}}, 40 * 60 * 30, 0.3f));
  game_.settle();
  const ObjectRow jeep = jeep_beside(p);
  const auto engine = [&]() -> const EnginePart* {
    for (const CraftPart& part : at(jeep).mover.craft.parts) {
      if (const EnginePart* e = engine_of(part)) return e;
    }
    return nullptr;
  };
  ASSERT_TRUE(engine());
  EXPECT_FALSE(engine()->state.running);
  game_.press(p, {{entry::INPUT_USE, 1.0f}, {anim::INPUT_THROTTLE, 1.0f}});
  ASSERT_EQ(game_.object(p).in_vehicle, jeep) << "the use key seated him ...";
  EXPECT_EQ(at(jeep).mover.craft.inputs[anim::INPUT_THROTTLE], 1.0f) << "... and his throttle reached the jeep";
  EXPECT_FALSE(engine()->state.running) << "engines start at the next step";
  game_.press(p, {{anim::INPUT_THROTTLE, 1.0f}});
  EXPECT_TRUE(engine()->state.running);
}

}  // namespace
}  // namespace sim::testing

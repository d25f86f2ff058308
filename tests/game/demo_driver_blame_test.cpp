// Who answers for a vehicle, through the tick on the demo game: a player's soldier who drives a jeep answers for
// it, and still does for the two seconds after he got out with the use key (the last tick of them excepted); a soldier answers for himself when a
// player plays him, and a soldier nobody plays answers for nothing.
#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/soldier_anims.h"
#include "sim/create/object_factory.h"
#include "sim/spawn.h"
#include "support/demo_players.h"
#include "weapons/damage.h"

namespace sim::testing {
namespace {

constexpr Vec3 MEET{950, 0, 900};  // open ground between the bases
constexpr double ANSWERS_S = 2.0;

TEST(DemoDriverBlame, ADriverAnswersForHisVehicleUntilTwoSecondsAfterHeLeftIt) {
  DemoPlayers game(gamemaker::demo_level_or_stop());
  const PlayerRow p = game.join(Side::One);
  ASSERT_TRUE(game.go({{p, MEET}}, 40 * 60 * 30, 0.3f));
  game.settle();
  // A jeep facing north with its driver's door (1.2 m to its west) where he stands.
  const Vec3 at = game.at(p) + Vec3{1.2f, 0, -0.2f};
  const auto made = create::create_object(
      game.sim, gamemaker::DEMO_JEEP, {at.x, game.sim.level.world.height_normal(at.x, at.z).height_m + 0.3f, at.z},
      IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow jeep = std::get<ObjectRow>(*made);
  // A soldier made from his template beside them, whom no player plays.
  const std::optional<ObjectRow> other =
      spawn_control_object(game.sim, gamemaker::DEMO_SOLDIER_1, game.at(p) + Vec3{-3, 0.5f, 0}, {});
  ASSERT_TRUE(other);
  const ObjectRow nobodys = *other;
  game.settle();
  const ObjectRow s = game.soldier(p);
  EXPECT_EQ(answerable(game.sim, s), s) << "a player's soldier answers for himself";
  EXPECT_FALSE(answerable(game.sim, nobodys)) << "a soldier nobody plays";
  EXPECT_FALSE(answerable(game.sim, jeep)) << "nobody has driven it";

  game.use(p);
  ASSERT_EQ(game.object(p).in_vehicle, jeep);
  EXPECT_EQ(answerable(game.sim, jeep), s);
  game.run(31);  // a seat is kept a second at least
  game.use(p);
  ASSERT_FALSE(game.object(p).in_vehicle);
  ASSERT_EQ(game.object(p).left_vehicle, jeep);
  const double left = game.object(p).left_at;
  int blamed = 0;
  while (answerable(game.sim, jeep) && blamed < 200) {
    EXPECT_EQ(answerable(game.sim, jeep), s);
    EXPECT_LT(game.sim.time - left, ANSWERS_S);
    game.tick();
    blamed += 1;
  }
  // His left-vehicle record lasts not quite two seconds, measured at the end of the tick that would outlast it:
  // at 30 ticks a second he answers for 59 ticks after the one he left in, and no tick finds him blamed at 2 s.
  EXPECT_LT(game.sim.time - left, ANSWERS_S) << "he stops answering before two seconds have gone";
  EXPECT_GT(game.sim.time - left, ANSWERS_S - game.sim.dt - 1e-9) << "but not a tick sooner";
  EXPECT_EQ(blamed + 1, 59) << "counting the tick he let the use key go";
  EXPECT_EQ(answerable(game.sim, s), s) << "he answers for himself still";
}

}  // namespace
}  // namespace sim::testing

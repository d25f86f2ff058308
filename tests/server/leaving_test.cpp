// A client leaving the server game: its player is retired the way the simulation retires a player, so a soldier
// who sat in a vehicle he was ejected into leaves every seat free.
#include <gtest/gtest.h>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game_fixture.h"
#include "server/game.h"

namespace {

TEST(Leaving, AClientEjectedIntoAVehicleLeavesBothSeatsFree) {
  auto game = server::testing::demo_game(0);
  const sim::PlayerRow row = players::join(game->sim, base::Side::One);
  const size_t slot = server::add_client(*game, row.value);
  for (int i = 0; i < 300 && !game->sim.players[row].in_play; ++i) server::step(*game);
  ASSERT_TRUE(game->sim.players[row].in_play);
  const sim::ObjectRow soldier = *game->sim.players[row].soldier;

  // The soldier takes the first free driver's seat of the round's vehicles and is ejected into a new jeep.
  std::optional<sim::ObjectRow> vehicle;
  for (uint64_t r = 0; r < game->sim.control_objects.size() && !vehicle; ++r) {
    const sim::ControlObject& o = game->sim.control_objects[sim::ObjectRow(r)];
    if (!o.removed && !o.occupants.empty() && !o.occupants[0]) vehicle = sim::ObjectRow(r);
  }
  ASSERT_TRUE(vehicle);
  entry::enter_seat(game->sim, soldier, *vehicle, 0);
  const sim::Vec3 above = game->sim.control_objects[*vehicle].mover.body.position + sim::Vec3{0, 50, 0};
  ASSERT_TRUE(entry::eject_to_vehicle(game->sim, *vehicle, 0, "Jeep", above, sim::IDENTITY3));
  const sim::ObjectRow jeep = *game->sim.control_objects[soldier].in_vehicle;

  server::remove_player(*game, slot);
  EXPECT_TRUE(game->sim.players[row].vacated);
  EXPECT_FALSE(game->sim.players[row].soldier);
  EXPECT_TRUE(game->sim.control_objects[soldier].removed);
  EXPECT_FALSE(game->sim.control_objects[soldier].in_vehicle);
  EXPECT_FALSE(game->sim.control_objects[*vehicle].driver);
  EXPECT_FALSE(game->sim.control_objects[jeep].driver);
}

}  // namespace

// A conquest round of the demo game run through the tick from its end to the next round: players spawned from
// the demo's soldier templates lose their soldiers when the round ends and get new ones in the next round; and a
// player who leaves while sitting in a vehicle his own ejector put him in leaves both seats free (on a level of
// its own, since no demo vehicle has an ejector).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/scripts_writer.h"
#include "sim/firearms/firearm_template.h"
#include "sim/sim.h"
#include "sim/spawn.h"
#include "support/demo_game_suite.h"
#include "support/demo_players.h"
#include "support/obstacle_level.h"

namespace {

using sim::ObjectRow;
using sim::PlayerRow;
using sim::Side;

class DemoRoundCycle : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
    sim_->round_running = true;
  }

  sim::Sim& sim() { return *sim_; }

  // Runs ticks until every player given is in play, at most `limit` of them.
  void until_in_play(const std::vector<PlayerRow>& players, int limit = 300) {
    for (int t = 0; t < limit; ++t) {
      bool all = true;
      for (PlayerRow p : players) all = all && sim().players[p].in_play;
      if (all) return;
      sim::tick(sim());
    }
    FAIL() << "the players did not spawn within " << limit << " ticks";
  }

  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
};

TEST_F(DemoRoundCycle, NoPlayerKeepsASoldierThroughTheEndsPause) {
  const PlayerRow one = players::join(sim(), Side::One);
  const PlayerRow two = players::join(sim(), Side::Two);
  until_in_play({one, two});
  ASSERT_TRUE(sim().players[one].soldier);
  ASSERT_TRUE(sim().players[two].soldier);

  // Side 1 runs out of tickets: the round ends on this tick, and no player keeps his removed soldier, neither
  // then nor during the pause, until the next round spawns him anew.
  sim().conquest->tickets_left[0] = 0;
  sim::tick(sim());
  ASSERT_EQ(sim().round_over, sim::RoundOver::Over);
  EXPECT_EQ(sim().conquest->winner, Side::Two);
  int ticks = 0;
  while (sim().round_over == sim::RoundOver::Over) {
    for (PlayerRow p : {one, two}) {
      ASSERT_FALSE(sim().players[p].soldier) << "player " << p.value << ", tick " << ticks;
      ASSERT_FALSE(sim().players[p].in_play) << "player " << p.value << ", tick " << ticks;
    }
    sim::tick(sim());
    ASSERT_LT(++ticks, 400);
  }
  until_in_play({one, two});
  EXPECT_FALSE(sim().control_objects[*sim().players[one].soldier].removed);
}

// A level of its own: a cart whose driver fires an ejector, a mounted weapon whose projectile is a vehicle, as
// mods write pilots' ejection seats; the ejected driver lands in that vehicle's seat, and leaving it would put
// him back in the cart. The demo's vehicles carry no ejector.
const char* EJECTOR =
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "GeometryTemplate.create StandardMesh Cart_M\r\nGeometryTemplate.file demo/cart\r\n"
    "ObjectTemplate.create PlayerControlObject Cart\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.geometry Cart_M\r\n"
    "ObjectTemplate.addTemplate Cart_Seat\r\nObjectTemplate.setPosition 0/1/0\r\n"
    "ObjectTemplate.addTemplate Cart_Entry\r\n"
    "ObjectTemplate.addTemplate Cart_Ejector\r\nObjectTemplate.setPosition 0/1/0\r\n"
    "ObjectTemplate.create SeatObject Cart_Seat\r\n"
    "ObjectTemplate.create EntryPoint Cart_Entry\r\nObjectTemplate.setEntryRadius 3\r\n"
    "ObjectTemplate.create FireArms Cart_Ejector\r\nObjectTemplate.setProjectileTemplate Chute\r\n"
    "ObjectTemplate.magSize 1\r\nObjectTemplate.numOfMag 0\r\nObjectTemplate.velocity 0\r\n"
    "ObjectTemplate.create PlayerControlObject Chute\r\nObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.addTemplate Chute_Seat\r\n"
    "ObjectTemplate.create SeatObject Chute_Seat\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 100/0.2/100\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n";

TEST(EjectedPlayerLeaving, ALeavingPlayerEjectedIntoAVehicleLeavesBothSeatsFree) {
  sim::testing::ObstacleLevel meshes;
  meshes.box_mesh("demo/cart", {-1, 0, -1.5f}, {1, 1, 1.5f});
  const std::unique_ptr<sim::Level> level = meshes.level(EJECTOR);
  sim::testing::DemoPlayers game(*level);
  const PlayerRow p = game.join(Side::One, 0, false);
  ASSERT_FALSE(HasFatalFailure());
  const ObjectRow soldier = game.soldier(p);
  const std::optional<ObjectRow> cart = sim::spawn_control_object(game.sim, "Cart", game.at(p) + sim::Vec3{2, 0, 0}, {});
  ASSERT_TRUE(cart);
  ASSERT_EQ(game.sim.control_objects[*cart].mounted_weapons.size(), 1u);
  game.run(30);
  // He gets in with the use key and fires the ejector: it makes the chute and puts him in its seat.
  game.use(p);
  ASSERT_EQ(game.object(p).in_vehicle, cart);
  for (int t = 0; t < 30 && game.object(p).in_vehicle == cart; ++t) game.press(p, {{firearms::INPUT_FIRE, 1.0f}});
  ASSERT_TRUE(game.object(p).in_vehicle);
  const ObjectRow chute = *game.object(p).in_vehicle;
  ASSERT_NE(chute, *cart);
  EXPECT_EQ(game.sim.control_objects[chute].template_name, "Chute");
  ASSERT_TRUE(game.object(p).switch_on_exit) << "leaving the chute would put him back in the cart";

  players::retire(game.sim, p);
  const sim::ControlObject& s = game.sim.control_objects[soldier];
  EXPECT_TRUE(s.removed);
  EXPECT_FALSE(s.in_vehicle);
  EXPECT_FALSE(game.sim.control_objects[*cart].occupants[0]);
  EXPECT_FALSE(game.sim.control_objects[*cart].driver);
  EXPECT_FALSE(game.sim.control_objects[chute].occupants[0]);
  EXPECT_FALSE(game.sim.control_objects[chute].driver);
  // The seat is free for the next soldier.
  EXPECT_TRUE(entry::nearest_free_seat(game.sim.control_objects, game.sim.control_objects[*cart].mover.body.position,
                                       Side::One, 1000, false));
}

}  // namespace

// A conquest round of the demo game run through the tick from its end to the next round: players spawned from
// the demo's soldier templates lose their soldiers when the round ends and get new ones in the next round; and a
// player who leaves while sitting in a vehicle he was ejected into leaves both seats free.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/scripts_writer.h"
#include "sim/sim.h"
#include "support/demo_game_suite.h"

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

TEST_F(DemoRoundCycle, ALeavingPlayerEjectedIntoAVehicleLeavesBothSeatsFree) {
  const PlayerRow p = players::join(sim(), Side::One);
  until_in_play({p});
  const ObjectRow soldier = *sim().players[p].soldier;
  // The first vehicle the round start made, with the soldier in its first seat; then an ejection moves him into
  // a new jeep whose leaving would put him back.
  std::optional<ObjectRow> vehicle;
  for (uint64_t r = 0; r < sim().control_objects.size() && !vehicle; ++r) {
    const sim::ControlObject& o = sim().control_objects[ObjectRow(r)];
    if (!o.removed && !o.occupants.empty() && !o.occupants[0]) vehicle = ObjectRow(r);
  }
  ASSERT_TRUE(vehicle);
  entry::enter_seat(sim(), soldier, *vehicle, 0);
  ASSERT_EQ(sim().control_objects[soldier].in_vehicle, vehicle);
  const sim::Vec3 above = sim().control_objects[*vehicle].mover.body.position + sim::Vec3{0, 50, 0};
  ASSERT_TRUE(entry::eject_to_vehicle(sim(), *vehicle, 0, "Jeep", above, sim::IDENTITY3));
  const ObjectRow jeep = *sim().control_objects[soldier].in_vehicle;
  ASSERT_NE(jeep, *vehicle);

  players::retire(sim(), p);
  const sim::ControlObject& s = sim().control_objects[soldier];
  EXPECT_TRUE(s.removed);
  EXPECT_FALSE(s.in_vehicle);
  EXPECT_FALSE(sim().control_objects[*vehicle].occupants[0]);
  EXPECT_FALSE(sim().control_objects[*vehicle].driver);
  EXPECT_FALSE(sim().control_objects[jeep].occupants[0]);
  EXPECT_FALSE(sim().control_objects[jeep].driver);
  // The seat is free for the next soldier.
  EXPECT_TRUE(entry::nearest_free_seat(sim().control_objects, sim().control_objects[*vehicle].mover.body.position, Side::One,
                                       1000, false));
}

}  // namespace

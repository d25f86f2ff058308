// The spawn pass's input to a waiting bot's spawn choice on the demo round, and the bot rows that bots giving way
// leave: taken over a minute later, so clients that come and go do not grow the players table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "bots/attach/attach.h"
#include "bots/team/member.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "weapons/damage.h"

namespace {

using sim::PlayerRow;
using sim::Side;

// A controller that keeps the last spawn input it was handed and answers with a fixed choice.
struct Recorder : sim::BotController {
  std::shared_ptr<std::optional<sim::SpawnInput>> seen;
  sim::SpawnChoice answer;
  void tick(sim::BotView&, std::vector<sim::ControlInput>&) override {}
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnInput& in) override {
    *seen = in;
    return answer;
  }
};

struct RecorderFactory : sim::ControllerFactory {
  std::shared_ptr<std::optional<sim::SpawnInput>> seen = std::make_shared<std::optional<sim::SpawnInput>>();
  sim::SpawnChoice answer;
  std::unique_ptr<sim::BotController> make_controller(PlayerRow) override {
    auto c = std::make_unique<Recorder>();
    c->seen = seen;
    c->answer = answer;
    return c;
  }
};

struct Round {
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  Round() {
    sim.round_running = true;
    sim::start_round(sim);
  }
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) sim::tick(sim);
  }
};

TEST(SpawnInput, AWaitingBotIsHandedItsSidesGroupsTheFlagsThePlayersAndTheObjects) {
  Round r;
  auto factory = std::make_unique<RecorderFactory>();
  const auto seen = factory->seen;
  factory->answer = sim::SpawnChoice{.tag = sim::SpawnChoiceTag::AtPoint, .spawn_group = 1, .kit = 99};
  r.sim.factories[Side::One] = std::move(factory);
  const PlayerRow human = players::join(r.sim, Side::One);
  r.run(10);
  const PlayerRow bot = players::add_player(r.sim, Side::One, true);
  for (int i = 0; i < 10 && !r.sim.players[bot].in_play; ++i) r.run(1);
  ASSERT_TRUE(seen->has_value());
  const sim::SpawnInput& in = **seen;
  EXPECT_EQ(in.player, bot);
  EXPECT_EQ(in.team, Side::One);
  EXPECT_EQ(in.kit_count, r.sim.conquest->kits[0].size());
  EXPECT_GE(in.kit_count, 1u);
  std::vector<uint64_t> ids;
  for (const auto& [id, g] : r.sim.conquest->spawn_groups) {
    if (g.team == Side::One) ids.push_back(static_cast<uint64_t>(id));
  }
  ASSERT_EQ(in.points.size(), ids.size());
  bool open = false;
  bool marked = false;
  for (size_t i = 0; i < ids.size(); ++i) {
    const sim::SpawnPointView& p = in.points[i];
    EXPECT_EQ(p.id, ids[i]) << "by id";
    const sim::SpawnGroup& g = r.sim.conquest->spawn_groups.at(static_cast<int64_t>(p.id));
    EXPECT_EQ(p.spawners, g.spawn_points.size());
    bool seats = false;
    for (const sim::SpawnPoint& s : g.spawn_points) seats = seats || s.enter_on_spawn || s.ai_enter_on_spawn;
    EXPECT_EQ(p.marked, seats ? 1 : 0) << "group " << p.id;
    open = open || p.open == 1;
    marked = marked || p.marked == 1;
  }
  EXPECT_TRUE(open);
  EXPECT_TRUE(marked) << "the airfield's group seats a bot in side 1's plane";
  ASSERT_EQ(in.flags.size(), r.sim.conquest->control_points.size());
  EXPECT_EQ(in.flags[0], r.sim.conquest->control_points[0].position);
  ASSERT_EQ(in.players.size(), 1u) << "the human in play; the bot itself is left out";
  EXPECT_EQ(in.players[0].player, human);
  EXPECT_TRUE(in.players[0].friendly);
  EXPECT_FALSE(in.objects.empty());
  for (const sim::SpawnObjectView& o : in.objects) {
    EXPECT_FALSE(r.sim.control_objects[o.row].removed);
    EXPECT_EQ(o.position, r.sim.control_objects[o.row].mover.body.position);
  }
  ASSERT_TRUE(r.sim.players[bot].in_play);
  EXPECT_EQ(r.sim.players[bot].kit, in.kit_count - 1) << "the kit is clamped to the side's last";
  EXPECT_TRUE(r.sim.players[bot].spawn_point_allowed) << "group 1 was offered";
}

TEST(SpawnInput, AGroupThatWasNotOfferedCountsAsNoPoint) {
  Round r;
  auto factory = std::make_unique<RecorderFactory>();
  factory->answer = sim::SpawnChoice{.tag = sim::SpawnChoiceTag::AtPoint, .spawn_group = 2, .kit = 0};
  r.sim.factories[Side::One] = std::move(factory);
  const PlayerRow bot = players::add_player(r.sim, Side::One, true);
  for (int i = 0; i < 10 && !r.sim.players[bot].in_play; ++i) r.run(1);
  ASSERT_TRUE(r.sim.players[bot].in_play);
  EXPECT_FALSE(r.sim.players[bot].spawn_point_allowed) << "group 2 is side 2's";
  EXPECT_TRUE(r.sim.controllers.contains(bot));
}

// A client joins while 16 bots play, one bot gives way when it dies, the client leaves and a bot comes back for
// it: the bot rows that gave way are taken over from a minute on, so the table stops growing.
TEST(BotRows, JoinAndLeaveCyclesKeepThePlayersTableAtItsPeak) {
  Round r;
  r.sim.bot_target = 16;
  r.run(60);
  ASSERT_EQ(r.sim.players.size(), 16u);
  constexpr int CYCLES = 2000;
  constexpr int TICKS_PER_CYCLE = 15;  // half a second
  size_t size_at_half = 0;
  size_t reused = 0;
  for (int cycle = 0; cycle < CYCLES; ++cycle) {
    const PlayerRow human = players::join(r.sim, Side::None);
    r.run(2);
    // A bot dies, so that one may give way to the newcomer.
    for (uint64_t p = 0; p < r.sim.players.size(); ++p) {
      const sim::Player& pl = r.sim.players[PlayerRow(p)];
      if (!pl.is_bot || pl.vacated || !pl.in_play || pl.team == players::auto_team(r.sim)) continue;
      damage::damage_soldier(r.sim, *pl.soldier, 10000, 0);
      break;
    }
    r.run(TICKS_PER_CYCLE - 4);
    const size_t before = r.sim.players.size();
    players::retire(r.sim, human);
    r.run(2);
    if (r.sim.players.size() == before) reused += 1;
    if (cycle == CYCLES / 2) size_at_half = r.sim.players.size();
    uint64_t present = 0;
    for (const sim::Player& p : r.sim.players) present += p.vacated ? 0 : 1;
    ASSERT_LE(present, 17u) << "cycle " << cycle;
  }
  EXPECT_EQ(r.sim.players.size(), size_at_half) << "the table stopped growing";
  EXPECT_LE(r.sim.players.size(), 16u + 2u * static_cast<size_t>(60 * 30 / TICKS_PER_CYCLE) + 2u);
  EXPECT_GT(reused, static_cast<size_t>(CYCLES / 2)) << "bot rows were taken over";
}

TEST(BotRows, AJoiningHumanTakesAVacatedHumanRowAndNeverABots) {
  Round r;
  const PlayerRow bot = players::add_player(r.sim, Side::One, true);
  const PlayerRow human = players::join(r.sim, Side::Two);
  r.run(5);
  players::retire(r.sim, bot);
  players::retire(r.sim, human);
  r.run(60 * 30 + 5);
  EXPECT_EQ(players::join(r.sim, Side::None), human);
  EXPECT_EQ(players::join(r.sim, Side::None), PlayerRow(2)) << "the bot's row is no human's";
  EXPECT_EQ(players::add_bot(r.sim), bot) << "a minute on, a new bot takes it";
  EXPECT_TRUE(r.sim.players[bot].is_bot);
  EXPECT_FALSE(r.sim.players[bot].vacated);
}

TEST(BotRows, ABotRowVacatedLessThanAMinuteAgoStaysVacated) {
  Round r;
  const PlayerRow bot = players::add_player(r.sim, Side::One, true);
  r.run(5);
  players::retire(r.sim, bot);
  r.run(59 * 30);
  EXPECT_NE(players::add_bot(r.sim), bot);
  EXPECT_TRUE(r.sim.players[bot].vacated);
}

}  // namespace

namespace {

// What both sides keep per player: their squads' places (leaders and members), orders and kits.
size_t side_records(sim::Sim& s) {
  size_t n = 0;
  for (const auto& [side, factory] : s.factories) {
    const auto* team = dynamic_cast<const bots::TeamFactory*>(factory.get());
    if (!team) continue;
    bots::SharedTeam::Lock lock(*team->team());
    for (const bots::Squad& q : lock.team().squads) n += 1 + q.members.size();
    n += lock.team().orders.size() + lock.team().kits.size();
  }
  return n;
}

// The same cycles against 16 team bots of the server's game: the players table and the sides' squads stop growing.
TEST(BotRows, JoinAndLeaveCyclesAgainstTeamBotsKeepTheTableAndTheSquadsAtTheirPeak) {
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(bot_demo::level(), 16)};
  sim::Sim& s = game.sim;
  for (int i = 0; i < 300; ++i) server::advance(game);
  constexpr int CYCLES = 2000;
  size_t table_at_half = 0, squads_peak_at_half = 0, squads_peak = 0;
  for (int cycle = 0; cycle < CYCLES; ++cycle) {
    const PlayerRow human = players::join(s, Side::None);
    for (int i = 0; i < 2; ++i) server::advance(game);
    for (uint64_t p = 0; p < s.players.size(); ++p) {
      const sim::Player& pl = s.players[PlayerRow(p)];
      if (!pl.is_bot || pl.vacated || !pl.in_play || pl.team == players::auto_team(s)) continue;
      damage::damage_soldier(s, *pl.soldier, 10000, 0);
      break;
    }
    for (int i = 0; i < 11; ++i) server::advance(game);
    players::retire(s, human);
    for (int i = 0; i < 2; ++i) server::advance(game);
    squads_peak = std::max(squads_peak, side_records(s));
    if (cycle == CYCLES / 2) {
      table_at_half = s.players.size();
      squads_peak_at_half = squads_peak;
    }
  }
  EXPECT_EQ(s.players.size(), table_at_half) << "the players table stopped growing";
  // The count moves with the players present: a bot between its death and its side's next think holds its kit
  // without a squad or an order for a moment, so the peak of the second thousand cycles may pass the first's by a
  // record or two. A record kept for each player that left would add one a cycle: a thousand.
  EXPECT_LE(squads_peak, squads_peak_at_half + 2) << "the sides' squads, orders and kits stopped growing";
  EXPECT_LE(squads_peak, 3u * 17u) << "they hold the sides' players present, no more";
}

}  // namespace

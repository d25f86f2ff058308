// Players: the automatic team choice against the weights and its random tie, humans joining into vacated rows,
// bots' names from the level's name commands (pairs, the paired pass, numbers, "Player"), score events and
// retiring a player whose soldier sits in a vehicle.
#include "game/players/player_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/geometry.h"
#include "support/object_level.h"
#include "support/obstacle_level.h"

namespace {

using sim::PlayerRow;
using sim::Side;
using sim::testing::ObjectLevel;

class Players : public ::testing::Test {
 protected:
  explicit Players(std::string_view script = "") : level_(script), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {}
  void add(Side team, bool vacated = false, bool bot = false, std::string name = "") {
    sim_.players.push_back(sim::Player{.name = std::move(name), .team = team, .is_bot = bot, .vacated = vacated});
  }
  ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(Players, TheNewcomerGoesToTheSmallerSideAndTiesAreDrawn) {
  struct Case {
    std::vector<Side> rows;
    std::vector<bool> vacated;
    std::optional<Side> want;  // none: the draw decides
  };
  const Case cases[] = {
      {{}, {}, std::nullopt},
      {{Side::One}, {false}, Side::Two},
      {{Side::One, Side::Two}, {false, false}, std::nullopt},
      {{Side::One, Side::One, Side::Two}, {false, false, false}, Side::Two},
      {{Side::One, Side::One, Side::Two}, {false, true, false}, std::nullopt},  // a vacated row does not count
      {{Side::Two, Side::None}, {false, false}, Side::One},                    // rows of no side do not count
  };
  for (const Case& c : cases) {
    sim::Sim sim = sim::Sim::create(level_.level(), 1.0 / 30);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      sim.players.push_back(sim::Player{.team = c.rows[i], .vacated = c.vacated[i]});
    }
    const uint64_t rng = sim.rng;
    const Side got = players::auto_team(sim);
    if (c.want) {
      EXPECT_EQ(got, *c.want) << c.rows.size();
      EXPECT_EQ(sim.rng, rng) << "no draw";
    } else {
      sim::Sim fresh = sim::Sim::create(level_.level(), 1.0 / 30);
      const Side drawn = (sim::random(fresh) & 1u) ? Side::Two : Side::One;
      EXPECT_EQ(got, drawn) << c.rows.size();
      EXPECT_NE(sim.rng, rng);
    }
  }
}

TEST_F(Players, AJoiningHumanTakesTheFirstVacatedHumanRowOfEitherSide) {
  add(Side::Two, true, true, "Bot Gone");
  add(Side::One);
  add(Side::Two, true, false, "Left");
  sim_.players[PlayerRow(2)].score = 7;
  sim_.players[PlayerRow(2)].soldier = sim::ObjectRow(3);
  sim_.players[PlayerRow(2)].spawn_point = 4;
  const PlayerRow row = players::join(sim_, Side::One);
  EXPECT_EQ(row, PlayerRow(2));
  const sim::Player& p = sim_.players[row];
  EXPECT_EQ(p.team, Side::One);
  EXPECT_EQ(p.soldier_template, "GermanSoldier");
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.score, 0);
  EXPECT_FALSE(p.soldier);
  EXPECT_FALSE(p.spawn_point);
  EXPECT_FALSE(p.vacated);
  // No vacated human row left: a new row, never the bot's.
  EXPECT_EQ(players::join(sim_, Side::Two), PlayerRow(3));
  EXPECT_EQ(sim_.players[PlayerRow(3)].soldier_template, "USSoldier");
}

TEST(PlayerNames, ATeamArgumentReadsAsAnUnsignedDecimal) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {{" +1 ", " Hans "}, "Hans"}, {{"1", "Hans"}, "Hans"},     {{"-1", "Hans"}, std::nullopt},
      {{"1x", "Hans"}, std::nullopt}, {{"+", "Hans"}, std::nullopt}, {{"2", "Hans"}, std::nullopt},
      {{"1", "  "}, std::nullopt},   {{"1"}, std::nullopt},      {{"4294967297", "Hans"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const con::Property command{.name = "game.addfirstnameonteam", .values = c.args};
    EXPECT_EQ(players::name_on_team(command, Side::One), c.want) << c.args.at(0);
  }
}

class BotNames : public Players {
 protected:
  BotNames()
      : Players("game.addFirstNameOnTeam 1 Hans\ngame.addFirstNameOnTeam 1 Fritz\ngame.addFirstNameOnTeam 1 Kurt\n"
                "game.addSecondNameOnTeam 1 Weber\n") {}
};

TEST_F(BotNames, WithOneSecondNameOnlyTheFirstPairIsUsedThenNumbered) {
  EXPECT_EQ(players::bot_name(sim_, Side::One), "Hans Weber");
  add(Side::One, false, true, "hans weber");
  EXPECT_EQ(players::bot_name(sim_, Side::One), "Hans Weber1");
  add(Side::One, false, true, "Hans Weber1");
  EXPECT_EQ(players::bot_name(sim_, Side::One), "Hans Weber2");
  // A side without names, and a vacated row no longer holding its name.
  EXPECT_EQ(players::bot_name(sim_, Side::Two), "Player");
  add(Side::Two, false, true, "Player");
  EXPECT_EQ(players::bot_name(sim_, Side::Two), "Player2");
  sim_.players[PlayerRow(2)].vacated = true;
  EXPECT_EQ(players::bot_name(sim_, Side::Two), "Player");
}

TEST_F(BotNames, AddedBotsDrawTheirSideBeforeTheirName) {
  const PlayerRow a = players::add_player(sim_, Side::One, true);
  const PlayerRow b = players::add_player(sim_, Side::None, true);
  EXPECT_EQ(sim_.players[a].name, "Hans Weber");
  EXPECT_EQ(sim_.players[b].team, Side::Two);
  EXPECT_EQ(sim_.players[b].name, "Player");
  EXPECT_TRUE(sim_.players[b].is_bot);
  EXPECT_EQ(players::add_player(sim_, Side::Two, false).value, 2u);
  EXPECT_EQ(sim_.players[PlayerRow(2)].name, "");
}

TEST_F(Players, ScoreEventsAddTheirPointsAndCountersUntilTheRoundIsDecided) {
  add(Side::One);
  add(Side::None);
  sim_.score_settings.kill = 4;
  players::score_event(sim_, PlayerRow(0), players::ScoreEvent::Kill);
  players::score_event(sim_, PlayerRow(0), players::ScoreEvent::Attack);
  players::score_event(sim_, PlayerRow(0), players::ScoreEvent::TeamKill);
  players::score_event(sim_, PlayerRow(1), players::ScoreEvent::Kill);  // no side
  players::score_event(sim_, PlayerRow(9), players::ScoreEvent::Kill);  // past the end
  const sim::Player& p = sim_.players[PlayerRow(0)];
  EXPECT_EQ(p.score, 4 + 5 - 3);
  EXPECT_EQ(p.kills, 1u);
  EXPECT_EQ(p.captures, 1u);
  EXPECT_EQ(p.team_kills, 1u);
  EXPECT_EQ(sim_.players[PlayerRow(1)].score, 0);
  sim_.conquest.emplace();
  sim_.conquest->round_over = true;
  players::score_event(sim_, PlayerRow(0), players::ScoreEvent::Capture);
  EXPECT_EQ(sim_.players[PlayerRow(0)].score, 6);
}

TEST_F(Players, RetiringTakesTheSoldierOutOfItsVehicleAndRemovesIt) {
  const sim::ObjectRow soldier = sim_.control_objects.push_back(sim::ControlObject{});
  sim::ControlObject jeep{.mover = {.body = {.orientation = sim::IDENTITY3, .position = {5, 0, 0}}}};
  jeep.seats.push_back(sim::SeatTemplate{.exit_point = {0, 0, 2}});
  jeep.occupants.resize(1);
  const sim::ObjectRow v = sim_.control_objects.push_back(jeep);
  sim_.control_objects[soldier].in_vehicle = v;
  sim_.control_objects[v].occupants[0] = soldier;
  add(Side::One);
  sim_.players[PlayerRow(0)].soldier = soldier;
  sim_.players[PlayerRow(0)].in_play = true;
  players::retire(sim_, PlayerRow(0));
  players::retire(sim_, PlayerRow(5));
  const sim::Player& p = sim_.players[PlayerRow(0)];
  EXPECT_TRUE(p.vacated);
  EXPECT_FALSE(sim::active(p));
  EXPECT_FALSE(p.in_play);
  EXPECT_FALSE(p.soldier);
  EXPECT_FALSE(sim_.control_objects[v].occupants[0]);
  EXPECT_TRUE(sim_.control_objects[soldier].removed);
  EXPECT_EQ(sim_.control_objects[soldier].mover.body.position, (sim::Vec3{5, 0, 2}));
}

TEST_F(Players, ASpawnPointNeedsTheAreaItsHeightAndForVehiclesAFreeSeatNearEnough) {
  level_.mutable_level().world.combat_area = world::CombatArea{.min_x = 0, .min_z = 0, .extent_x = 100, .extent_z = 100};
  level_.mutable_level().world.water_level = 3;
  level_.mutable_level().world.sea_floor_level = 0;  // the flat ground lies at 0 m
  sim::ControlObject jeep{.mover = {.body = {.orientation = sim::IDENTITY3, .position = {50, 0, 60}}}};
  jeep.seats.push_back(sim::SeatTemplate{.entry_points = {{.position = {0, 0, 0}, .radius = 1}}});
  jeep.occupants.resize(1);
  sim_.control_objects.push_back(jeep);
  struct Case {
    std::string what;
    sim::SpawnPoint point;
    bool bot;
    bool want;
  };
  const Case cases[] = {
      {"inside", {.position = {50, 0, 50}}, false, true},
      {"outside the combat area", {.position = {150, 0, 50}}, false, false},
      {"on its edge", {.position = {100, 0, 100}}, false, true},
      {"too low above the water", {.position = {50, 4, 50}, .min_spawn_height = 2}, false, false},
      {"high enough above the water", {.position = {50, 5, 50}, .min_spawn_height = 2}, false, true},
      {"a seat 10 m off for a human", {.position = {50, 0, 50}, .enter_on_spawn = true}, false, false},
      {"a seat 10 m off for a bot", {.position = {50, 0, 50}, .enter_on_spawn = true}, true, true},
      {"bots only: a human spawns on foot", {.position = {50, 0, 50}, .ai_enter_on_spawn = true}, false, true},
      {"a seat 4 m off for a human", {.position = {50, 0, 56}, .enter_on_spawn = true}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(players::spawn_point_usable(sim_, c.point, Side::One, c.bot), c.want) << c.what;
  }
}

// A spawn group of two points 5 m up with a minimum spawn height of 2 m, over ground 50 m high: the point over
// the map is too low; the point off the map has no ground under it, which counts as 0, so the soldier spawns
// there (the wrapped height sampler would read the 50 m of the map's other edge and refuse it too).
TEST(SpawnHeight, APointOffTheHeightmapStandsOnGroundAtZero) {
  sim::testing::ObstacleLevel files;
  auto level = files.level(
      "ObjectTemplate.create BFSoldier GermanSoldier\nObjectTemplate.hasArmor 1\n"
      "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
      "ObjectTemplate.create SpawnPoint High\nObjectTemplate.setGroup 1\nObjectTemplate.setMinSpawnHeight 2\n"
      "Object.create High\nObject.absolutePosition 100/5/100\n"
      "Object.create High\nObject.absolutePosition -10/5/100\n"
      "SpawnPointManager.group 1\nSpawnPointManager.groupTeam 1\n"
      "game.setNumberOfTickets 1 10\ngame.setNumberOfTickets 2 10\n",
      50);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  sim.round_running = true;
  const PlayerRow p = players::join(sim, Side::One);
  for (int t = 0; t < 30 && !sim.players[p].in_play; ++t) sim::tick(sim);
  ASSERT_TRUE(sim.players[p].in_play);
  const sim::Vec3 at = sim.control_objects[*sim.players[p].soldier].mover.body.position;
  EXPECT_EQ(at.x, -10.0f);
  EXPECT_EQ(at.z, 100.0f);
}

// A level without name lists, as the server starts it with 7000 bots: "Player", Player2, ... Player7000, in
// order, each found in one pass over the table (trying every number against the whole table again would take
// minutes).
TEST(BotNamesAtScale, SevenThousandBotsAreNamedPlayerToPlayer7000) {
  ObjectLevel level("");
  sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
  constexpr int BOTS = 7000;
  for (int i = 0; i < BOTS; ++i) players::add_player(sim, Side::None, true);
  ASSERT_EQ(sim.players.size(), static_cast<uint64_t>(BOTS));
  EXPECT_EQ(sim.players[PlayerRow(0)].name, "Player");
  for (uint64_t r = 1; r < sim.players.size(); ++r) {
    ASSERT_EQ(sim.players[PlayerRow(r)].name, "Player" + std::to_string(r + 1)) << r;
  }
  // A departed row's name is free again; a name held in other letter case is not.
  sim.players[PlayerRow(41)].vacated = true;
  sim.players[PlayerRow(0)].name = "PLAYER43";
  EXPECT_EQ(players::bot_name(sim, Side::One), "Player");
  sim.players[PlayerRow(0)].name = "Player";
  EXPECT_EQ(players::bot_name(sim, Side::One), "Player42");
}

}  // namespace

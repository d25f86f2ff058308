// The players' phase of the tick: respawn delays against the waves, the bots kept at their count with their kits
// dealt in pairs, bots giving way to humans, the damage outside the combat area, kills and team kills with the
// kick, the tickets of deaths, one spawn per pass every third tick, and the bots' spawn choices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "support/tick_fixture.h"
#include "weapons/damage.h"

namespace sim {
namespace {

using testing::ScriptedController;
using testing::ScriptedFactory;
using testing::TickTest;

TEST_F(TickTest, RespawnDelaysEndWithAWave) {
  // Waves at their defaults: a 20 s countdown and a 5 s pause. The wave step of the tick runs before the deaths,
  // so `open` is set one tick later than the time left at the death.
  struct Case {
    float open;           // seconds to the wave at the death
    float next;           // the pause's countdown (at `gap` while the countdown runs)
    uint32_t tk_penalty;  // punished team kills since the last death
    float expected;
  };
  const Case cases[] = {
      {12.0f, 5.0f, 0, 12.0f},   // more than a pause left: this wave
      {4.0f, 5.0f, 0, 29.0f},    // less: the wave after it
      {12.0f, 5.0f, 1, 37.0f},   // a team kill adds a whole period of 25 s
      {12.0f, 5.0f, 5, 127.0f},  // never more than 127 s
      {0.0f, 3.0f, 0, 23.0f},    // during the pause: the next countdown plus what is left of the pause
  };
  for (const Case& c : cases) {
    const PlayerRow p = playing(Side::One);
    sim_.players[p].tk_penalty = c.tk_penalty;
    const float dt = static_cast<float>(sim_.dt);
    sim_.waves.open = c.open > 0 ? c.open + dt : 0;
    sim_.waves.next = c.open > 0 ? c.next : c.next + dt;
    kill(p);
    tick(sim_);
    EXPECT_NEAR(sim_.players[p].respawn_in, c.expected, 1e-3) << c.open << " " << c.tk_penalty;
    EXPECT_EQ(sim_.players[p].tk_penalty, 0u);
    EXPECT_FALSE(sim_.players[p].in_play);
    EXPECT_EQ(sim_.players[p].deaths, 1u);
    EXPECT_TRUE(sim_.control_objects[*sim_.players[p].soldier].removed);
  }
}

TEST_F(TickTest, BotsAreAddedOnePerTickWithKitsInPairs) {
  sim_.bot_target = 11;
  run(20);
  std::vector<uint64_t> kits;
  for (const Player& p : sim_.players) kits.push_back(p.kit);
  EXPECT_EQ(kits, (std::vector<uint64_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 0}));
}

TEST_F(TickTest, HumansCountTowardsTheBotTarget) {
  sim_.bot_target = 4;
  for (int i = 0; i < 3; ++i) players::add_player(sim_, Side::None, false);
  run(5);
  EXPECT_EQ(sim_.players.size(), 4u);
  EXPECT_TRUE(sim_.players[PlayerRow(3)].is_bot);
}

TEST_F(TickTest, ADeadBotGivesWayToAJoinedHuman) {
  // Three bots and one human at a target of 4; a second human joins. The next bot to die on the side a newcomer
  // would not get goes on the removal list and leaves in the following tick, already dead.
  sim_.bot_target = 4;
  const PlayerRow h1 = playing(Side::One);
  const PlayerRow b1 = playing(Side::One, {}, true);
  const PlayerRow b2 = playing(Side::Two, {}, true);
  const PlayerRow b3 = playing(Side::Two, {}, true);
  (void)h1;
  (void)b3;
  tick(sim_);
  ASSERT_EQ(sim_.players.size(), 4u);
  players::join(sim_, Side::One);
  const Side newcomer = players::auto_team(sim_);
  const PlayerRow dying = newcomer == Side::One ? b2 : b1;
  kill(dying);
  tick(sim_);
  ASSERT_EQ(sim_.removal_list, std::vector<PlayerRow>{dying});
  tick(sim_);
  EXPECT_TRUE(sim_.removal_list.empty());
  EXPECT_TRUE(sim_.players[dying].vacated);
  EXPECT_EQ(sim_.players.size(), 5u) << "no bot is added in its place";
}

TEST_F(TickTest, OutsideTheCombatAreaHurtsAfterTenSeconds) {
  level_.mutable_level().world.combat_area = world::CombatArea{.min_x = 0, .min_z = 0, .extent_x = 10, .extent_z = 10};
  const PlayerRow p = playing(Side::One, {50, 0, 50});
  const ObjectRow s = *sim_.players[p].soldier;
  run(315);  // 10.5 s
  size_t hurts = 0;
  for (const DamageEntry& d : sim_.damage_log.entries) {
    if (d.cause != CAUSE_OUT_OF_AREA) continue;
    hurts += 1;
    EXPECT_FLOAT_EQ(d.amount, 5.0f / 30.0f);
    EXPECT_FALSE(d.source);
  }
  EXPECT_GE(hurts, 14u);
  EXPECT_LE(hurts, 16u);
  EXPECT_NEAR(sim_.control_objects[s].armour->hit_points, 100.0f - 5.0f * 0.5f, 0.2f);
  EXPECT_FLOAT_EQ(sim_.players[p].out_of_area_s, 10.0f);
  sim_.control_objects[s].mover.body.position = {5, 0, 5};
  tick(sim_);
  EXPECT_EQ(sim_.players[p].out_of_area_s, 0.0f) << "walking back in resets the time at once";
}

TEST_F(TickTest, KillsTeamKillsAndTheKick) {
  sim_.score_settings.kill = 2;
  sim_.score_settings.team_kill = -3;
  sim_.score_settings.death = -1;
  const PlayerRow killer = playing(Side::One);
  const ObjectRow gun = *sim_.players[killer].soldier;
  const PlayerRow enemy = playing(Side::Two);
  kill(enemy, gun);
  tick(sim_);
  EXPECT_EQ(sim_.players[killer].kills, 1u);
  EXPECT_EQ(sim_.players[killer].score, 2);
  EXPECT_EQ(sim_.players[enemy].score, -1);

  const PlayerRow mate = playing(Side::One);
  for (uint32_t n = 1; n <= 5; ++n) {
    sim_.players[mate].soldier = soldier_at({}, Side::One);
    sim_.players[mate].in_play = true;
    kill(mate, gun);
    tick(sim_);
    EXPECT_EQ(sim_.players[killer].team_kills, n);
    EXPECT_EQ(sim_.players[killer].tk_total, n);
    EXPECT_EQ(sim_.players[killer].vacated, n == 5) << n;
  }
  EXPECT_EQ(events_of(PlayerEventKind::TeamKill), 5u);
  EXPECT_EQ(events_of(PlayerEventKind::Kicked), 1u);
}

TEST_F(TickTest, ASuicideScoresAsATeamKillButIsNeverPunished) {
  const PlayerRow p = playing(Side::One);
  kill(p, *sim_.players[p].soldier);
  tick(sim_);
  EXPECT_EQ(sim_.players[p].team_kills, 1u);
  EXPECT_EQ(sim_.players[p].tk_total, 0u);
  EXPECT_EQ(events_of(PlayerEventKind::TeamKill), 0u);
}

TEST_F(TickTest, TeamKillsAmongBotsAreNotPunished) {
  const PlayerRow bot = playing(Side::One, {}, true);
  const PlayerRow human = playing(Side::One);
  kill(human, *sim_.players[bot].soldier);
  tick(sim_);
  EXPECT_EQ(sim_.players[bot].team_kills, 1u);
  EXPECT_EQ(sim_.players[bot].tk_total, 0u);
}

TEST_F(TickTest, DeathsTakeTicketsAHumanBelowZeroABotNot) {
  spawn_groups();
  sim_.conquest->tickets_left = {1, 1};
  const PlayerRow human = playing(Side::One);
  const PlayerRow bot = playing(Side::Two, {}, true);
  kill(human);
  kill(bot);
  sim_.players[human].hold = true;
  sim_.players[bot].hold = true;
  tick(sim_);
  EXPECT_EQ(sim_.conquest->tickets_left[0], 0) << "... and side 1 has lost";
  EXPECT_EQ(sim_.conquest->tickets_left[1], 0);

  spawn_groups();
  sim_.round_over = RoundOver::Running;
  sim_.conquest->tickets_left = {1, 5};
  const PlayerRow again = playing(Side::One);
  sim_.conquest->tickets_left[0] = 0;
  sim_.conquest->tickets_active = false;  // with no tickets in use deaths take none
  kill(again);
  tick(sim_);
  EXPECT_EQ(sim_.conquest->tickets_left[0], 0);
}

TEST_F(TickTest, AHumansDeathCanTakeTheLastTicketBelowZero) {
  spawn_groups();
  sim_.conquest->tickets_left = {0, 5};
  sim_.conquest->pinned_tickets = std::array<int32_t, 2>{0, 5};  // not out while pinned
  const PlayerRow human = playing(Side::One);
  kill(human);
  sim_.players[human].hold = true;
  tick(sim_);
  EXPECT_EQ((*sim_.conquest->pinned_tickets)[0], -1);
  sim_.conquest->pinned_tickets.reset();
  sim_.conquest->tickets_left = {0, 5};
  const PlayerRow second = playing(Side::One);
  sim_.players[second].hold = true;
  kill(second);
  sim_.round_over = RoundOver::Running;
  tick(sim_);
  EXPECT_EQ(sim_.conquest->tickets_left[0], -1);
}

TEST_F(TickTest, OnePlayerSpawnsPerPassEveryThirdTick) {
  spawn_groups();
  const PlayerRow a = players::add_player(sim_, Side::One, false);
  const PlayerRow b = players::add_player(sim_, Side::Two, false);
  sim_.players[a].hold = true;  // on hold: passed over
  tick(sim_);
  EXPECT_TRUE(sim_.players[b].in_play);
  // Where he was put: from the next tick on his body falls until the contacts hold it.
  EXPECT_EQ(sim_.control_objects[*sim_.players[b].soldier].mover.body.position, (Vec3{100, 1, 0}));
  sim_.players[a].hold = false;
  tick(sim_);
  tick(sim_);
  EXPECT_FALSE(sim_.players[a].in_play);
  tick(sim_);
  EXPECT_TRUE(sim_.players[a].in_play) << "three ticks after the first";
  ASSERT_EQ(events_of(PlayerEventKind::Spawn), 2u);
  EXPECT_EQ(sim_.control_objects[*sim_.players[b].soldier].team, Side::Two);
}

TEST_F(TickTest, ASidesSoldierTemplateReplacesThePlayersOnlyWhenItNamesASoldier) {
  spawn_groups();
  sim_.conquest->team_skins = {std::string("USSoldier"), std::string("Wehrmacht")};
  const PlayerRow one = players::add_player(sim_, Side::One, false);
  const PlayerRow two = players::add_player(sim_, Side::Two, false);
  run(4);
  ASSERT_TRUE(sim_.players[one].in_play);
  ASSERT_TRUE(sim_.players[two].in_play) << "a skin that names no soldier does not keep a side from spawning";
  EXPECT_EQ(sim_.control_objects[*sim_.players[one].soldier].template_name, "USSoldier");
  EXPECT_EQ(sim_.control_objects[*sim_.players[two].soldier].template_name, "USSoldier");
}

TEST_F(TickTest, APlayerWithoutAUsableGroupWaits) {
  spawn_groups();
  sim_.conquest->spawn_groups.at(1).only_for_ai = true;  // closed to humans
  const PlayerRow human = players::add_player(sim_, Side::One, false);
  const PlayerRow other = players::add_player(sim_, Side::Two, false);
  tick(sim_);
  EXPECT_FALSE(sim_.players[human].in_play);
  EXPECT_TRUE(sim_.players[other].in_play) << "the next waiting player is tried";
}

TEST_F(TickTest, AirDropsKeepTheirHeightAndFall) {
  spawn_groups();
  SpawnPoint& point = sim_.conquest->spawn_groups.at(1).spawn_points[0];
  point.position = {0, 200, 0};
  point.spawn_as_paratrooper = true;
  const PlayerRow p = players::add_player(sim_, Side::One, false);
  tick(sim_);
  const ControlObject& s = sim_.control_objects[*sim_.players[p].soldier];
  EXPECT_EQ(s.mover.body.position, (Vec3{0, 200, 0}));
  EXPECT_EQ(s.mover.body.velocity, (Vec3{0, -3, 0}));
}

TEST_F(TickTest, ABotsSpawnChoiceSetsItsGroupAndKit) {
  spawn_groups();
  sim_.conquest->kits[0] = {std::string("Scout"), std::string("Medic")};
  SpawnGroup far{.team = Side::One, .spawn_point_count = 1};
  far.spawn_points.push_back(SpawnPoint{.position = {0, 0, 500}});
  sim_.conquest->spawn_groups.emplace(7, std::move(far));
  auto factory = std::make_unique<ScriptedFactory>();
  factory->setup = [](ScriptedController& c) {
    c.choice = SpawnChoice{.tag = SpawnChoiceTag::AtPoint, .spawn_group = 7, .kit = 9};
  };
  sim_.factories.emplace(Side::One, std::move(factory));
  const PlayerRow bot = players::add_player(sim_, Side::One, true);
  tick(sim_);
  const Player& p = sim_.players[bot];
  ASSERT_TRUE(p.in_play);
  EXPECT_EQ(p.spawn_point, 7u);
  EXPECT_TRUE(p.spawn_point_allowed);
  EXPECT_EQ(p.kit, 1u) << "clamped to the side's last kit";
  EXPECT_EQ(sim_.control_objects[*p.soldier].mover.body.position, (Vec3{0, 1, 500}));
  const float skill = sim_.control_objects[*p.soldier].soldier_anim->aim_skill;
  EXPECT_GE(skill, 0.7f);
  EXPECT_LE(skill, 1.0f);
  EXPECT_TRUE(sim_.controllers.contains(bot)) << "the controller that chose is kept";
}

TEST_F(TickTest, ABotWithoutAChoiceStartsItsLifeWithANewController) {
  spawn_groups();
  auto factory = std::make_unique<ScriptedFactory>();
  ScriptedFactory* made = factory.get();
  sim_.factories.emplace(Side::One, std::move(factory));
  const PlayerRow bot = players::add_player(sim_, Side::One, true);
  tick(sim_);
  ASSERT_TRUE(sim_.players[bot].in_play);
  EXPECT_FALSE(sim_.controllers.contains(bot)) << "a choice of none drops the controller";
  tick(sim_);
  EXPECT_TRUE(sim_.controllers.contains(bot));
  EXPECT_EQ(made->made, 2);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

using testing::TickTest;

TEST_F(TickTest, ASideThatLostItsSpawnGroupsKeepsItsTicketsWhileItHasASoldierOnTheMap) {
  spawn_groups();
  sim_.conquest->ticket_loss_per_min = {10, 10};
  const PlayerRow p = players::add_player(sim_, Side::Two, false);
  run(2);
  ASSERT_TRUE(sim_.players[p].in_play);
  const ObjectRow soldier = *sim_.players[p].soldier;
  EXPECT_EQ(sim_.control_objects[soldier].template_name, "USSoldier");
  // Side 1 takes the point of side 2's only group, which may change hands again.
  sim_.conquest->spawn_groups.at(2).team = Side::One;
  sim_.conquest->spawn_groups.at(2).enable_to_change_team = true;
  run(300);
  EXPECT_EQ(sim_.conquest->tickets_left[1], 100) << "his soldier still stands";
  damage::damage_soldier(sim_, soldier, 1000.0f, 0);
  run(300);
  EXPECT_LT(sim_.conquest->tickets_left[1], 99) << "nobody left: more than his death's ticket goes";
}

}  // namespace
}  // namespace sim

namespace {

// Objective mode with side 2 defending: soldiers of both sides spawn from the scripts' spawn points; a death of
// the attackers costs them a ticket, a death of the defenders costs nothing.
TEST(ObjectiveTickets, ADefendersDeathCostsNoTicket) {
  sim::testing::ObjectLevel level(
      std::string(sim::testing::TICK_SCRIPT) +
      "ObjectTemplate.create SpawnPoint AxisPoint\nObjectTemplate.setGroup 1\n"
      "ObjectTemplate.create SpawnPoint AlliedPoint\nObjectTemplate.setGroup 2\n"
      "Object.create AxisPoint\nObject.absolutePosition 10/0/10\n"
      "Object.create AlliedPoint\nObject.absolutePosition 90/0/90\n"
      "SpawnPointManager.group 1\nSpawnPointManager.groupTeam 1\n"
      "SpawnPointManager.group 2\nSpawnPointManager.groupTeam 2\n"
      "game.setNumberOfTickets 1 50\ngame.setNumberOfTickets 2 50\n"
      "objectivemanager.setDefender 2\n");
  level.mutable_level().mode = "GPM_OBJECTIVEMODE";
  sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
  sim::start_round(sim);
  sim.round_running = true;
  ASSERT_TRUE(sim.objective);
  const sim::PlayerRow attacker = players::join(sim, sim::Side::One);
  const sim::PlayerRow defender = players::join(sim, sim::Side::Two);
  for (int t = 0; t < 30 && !(sim.players[attacker].in_play && sim.players[defender].in_play); ++t) sim::tick(sim);
  ASSERT_TRUE(sim.players[attacker].in_play && sim.players[defender].in_play);
  ASSERT_TRUE(sim.conquest->pinned_tickets);
  const std::array<int32_t, 2> before = *sim.conquest->pinned_tickets;

  for (const sim::PlayerRow p : {attacker, defender}) {
    sim.players[p].hold = true;  // no respawn in between
    damage::damage_soldier(sim, *sim.players[p].soldier, 1000, damage::CAUSE_CERTAIN_DESTRUCTION);
  }
  sim::tick(sim);
  ASSERT_FALSE(sim.players[attacker].in_play);
  ASSERT_FALSE(sim.players[defender].in_play);
  EXPECT_EQ((*sim.conquest->pinned_tickets)[0], before[0] - 1);
  EXPECT_EQ((*sim.conquest->pinned_tickets)[1], before[1]);
}

}  // namespace

// The tick: the order of its phases (seen by what they leave in the Sim), the stamps at its start, the bots'
// inputs and radio, the round's life (countdown, minimum players, end and restart), and the queued damages.
#include "game/tick/tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/round_end.h"
#include "sim/spawn.h"
#include "support/tick_fixture.h"

namespace sim {
namespace {

using testing::ScriptedController;
using testing::ScriptedFactory;
using testing::TickTest;

TEST(TickLevel, TheScriptReadsTheSameInCrlfAsInLf) {
  // Real mods are written with CRLF: the fixture's level must hold the same templates, kinds and values either way.
  std::string crlf;
  for (char c : std::string_view(testing::TICK_SCRIPT)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const con::TemplateRegistry lf_registry = testing::registry_from(testing::TICK_SCRIPT);
  const con::TemplateRegistry crlf_registry = testing::registry_from(crlf);
  ASSERT_EQ(crlf_registry.templates.size(), 3u);
  for (const auto& [key, tmpl] : lf_registry.templates) {
    const con::Template* twin = crlf_registry.find(tmpl.ns, tmpl.name);
    ASSERT_NE(twin, nullptr) << tmpl.name;
    EXPECT_EQ(twin->kind, tmpl.kind);
    ASSERT_EQ(twin->properties.size(), tmpl.properties.size()) << tmpl.name;
    for (size_t i = 0; i < tmpl.properties.size(); ++i) {
      EXPECT_EQ(twin->properties[i].name, tmpl.properties[i].name);
      EXPECT_EQ(twin->properties[i].values, tmpl.properties[i].values);
    }
  }
  const con::Template* jeep = crlf_registry.find("objecttemplate", "Jeep");
  ASSERT_NE(jeep, nullptr);
  EXPECT_EQ(jeep->get("hitpoints")->front(), "50");
}

// The bots are asked first, before the clock moves on, and then the object step and the bodies' settling move the
// free bodies: a row seated in a vehicle is stepped inside its vehicle's call and a body without mobile physics is
// not settled. With the late object step the bots are still first.
TEST_F(TickTest, OneTickAsksTheBotsBeforeTheClockAndMovesOnlyFreeBodies) {
  std::vector<std::string> log;
  auto factory = std::make_unique<ScriptedFactory>();
  factory->log = &log;
  sim_.factories.emplace(Side::One, std::move(factory));
  playing(Side::One, {0, 0, 0}, true);   // bot, soldier row 0
  const ObjectRow seated = soldier_at({5, 0, 0}, Side::Two);
  const ObjectRow resting = soldier_at({9, 0, 0}, Side::Two);
  sim_.control_objects[seated].in_vehicle = resting;  // seated rows are stepped inside their vehicle's call
  sim_.control_objects[resting].mover.fixed = true;  // a body without mobile physics is not settled
  for (ObjectRow r : {ObjectRow(0), seated, resting}) sim_.control_objects[r].mover.body.velocity = {0, 0, 1};

  tick(sim_);
  EXPECT_EQ(log, (std::vector<std::string>{"bot 0 t=0.000000"}));
  EXPECT_GT(sim_.control_objects[ObjectRow(0)].mover.body.position.z, 0.0f) << "the free body moved";
  EXPECT_EQ(sim_.control_objects[resting].mover.body.position.z, 0.0f) << "the fixed body stayed";

  log.clear();
  tick(sim_, true);
  EXPECT_EQ(log, (std::vector<std::string>{"bot 0 t=0.033333"}));
}

// Where the contact pass and the grip run, seen by what they leave on a soldier made from his template: the step
// that lets him fall onto the ground gives him his ground contact in that same tick (the contact pass comes after
// the settling), and the grip has already taken up what the contacts gathered (it comes after the contact pass),
// with the object step first or late.
TEST_F(TickTest, TheContactPassFollowsTheSettlingAndTheGripFollowsTheContactPass) {
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "late object step" : "object step first");
    Sim sim = Sim::create(level_.level(), 1.0 / 30);
    sim.round_running = true;
    const float ground = sim.level.world.height_normal(0, 0).height_m;
    // His feet are 1 m below his origin: he stands 1 cm above the ground, and one step of falling takes him into it.
    const std::optional<ObjectRow> s = spawn_control_object(sim, "GermanSoldier", {0, ground + 1.01f, 0}, {});
    ASSERT_TRUE(s);
    ASSERT_TRUE(sim.control_objects[*s].mover.parts.at(0).soldier_body);
    struct Seen {
      bool contact = false;
      bool gripped = false;
    };
    std::optional<Seen> seen;
    const auto look = [&seen, row = *s](const Sim& now) {
      const MoverPart& part = now.control_objects[row].mover.parts[0];
      seen = Seen{.contact = !part.contact_log.empty(),
                  .gripped = part.contact.count == 0 && now.control_objects[row].mover.body.grip_count > 0};
    };
    // A new body has gathered no gravity yet: its first tick leaves it where it is, off the ground.
    tick(sim, late);
    look(sim);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->contact);
    EXPECT_FLOAT_EQ(sim.control_objects[*s].mover.body.position.y, ground + 1.01f);
    seen.reset();
    tick(sim, late);
    look(sim);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->contact) << "the settling took him into the ground before the contact pass looked";
    EXPECT_TRUE(seen->gripped) << "the grip took up this tick's contacts";
  }
}

// While the round waits to start its countdown runs and no players' phase does; once it is over it counts down to
// the restart.
TEST_F(TickTest, TheWaitingAndTheFinishedRoundSkipTheirPhases) {
  sim_.start_countdown = 1.0f;
  sim_.round_running = false;
  tick(sim_);
  EXPECT_FLOAT_EQ(sim_.start_countdown, 1.0f - static_cast<float>(sim_.dt));
  EXPECT_FALSE(sim_.round_running);
  sim_.start_countdown = 0;
  sim_.round_over = RoundOver::Over;
  sim_.restart_in = 5;
  tick(sim_);
  EXPECT_LT(sim_.restart_in, 5.0f);
}

TEST_F(TickTest, StampsAndLeftVehicleRecordsFollowTheClock) {
  const ObjectRow a = soldier_at({}, Side::One);
  tick(sim_);
  sim_.control_objects[a].removed = true;  // removed in the middle of a tick ...
  const double before = sim_.time;
  tick(sim_);  // ... is stamped at the start of the next, with its time before the advance
  ASSERT_TRUE(sim_.control_objects[a].removed_since);
  EXPECT_EQ(*sim_.control_objects[a].removed_since, before);
  sim_.control_objects[a].removed = false;
  tick(sim_);
  EXPECT_FALSE(sim_.control_objects[a].removed_since);

  const ObjectRow b = soldier_at({}, Side::One);
  sim_.control_objects[b].left_vehicle = a;
  sim_.control_objects[b].left_at = sim_.time;
  run(58);
  EXPECT_TRUE(sim_.control_objects[b].left_vehicle) << "kept through 58 ticks";
  run(1);
  EXPECT_FALSE(sim_.control_objects[b].left_vehicle) << "cleared at the 59th";

  sim_.projectiles.push_back(Projectile{.state = ProjectileState::Expired});
  const double now = sim_.time;
  tick(sim_);
  ASSERT_EQ(sim_.ended_projectiles.size(), 1u);
  EXPECT_EQ(*sim_.projectiles[ProjectileRow(0)].ended_at, now);
  tick(sim_);
  EXPECT_EQ(sim_.ended_projectiles.size(), 1u) << "stamped once";
}

TEST(BotInputs, ArriveAsAClientsAxes) {
  struct Case {
    uint64_t index;
    float value;
    float expected;
  };
  const Case cases[] = {{3, 16.0f, 16.0f}, {3, 0.01f, 0.0f},   {3, 100.0f, 16.0f}, {0, -100.0f, -16.0f},
                        {5, 1.0f, 1.0f},   {3, 0.05f, 0.04f},  {10, 0.01f, 0.01f}, {54, 123.5f, 123.5f},
                        {2, std::nanf(""), -16.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(quantize_bot_input(c.index, c.value), c.expected) << c.index << " " << c.value;
  }
}

TEST_F(TickTest, BotsWriteTheirSoldiersInputsAndRadio) {
  auto factory = std::make_unique<ScriptedFactory>();
  factory->setup = [](ScriptedController& c) {
    c.inputs = {{3, 1.0f}, {3, 2.0f}, {60, 1.0f}, {10, 1.0f}};
    c.call = RadioCall{.message = RadioMessage{.name = "ROGER", .number = 0, .scope = RadioScope::Team}};
  };
  ScriptedFactory* made = factory.get();
  sim_.factories.emplace(Side::One, std::move(factory));
  const PlayerRow bot = playing(Side::One, {1, 2, 3}, true);
  const PlayerRow human = playing(Side::One);
  const PlayerRow other = playing(Side::Two, {}, true);  // its side has no factory
  tick(sim_);
  const SoldierAnim& anim = *sim_.control_objects[*sim_.players[bot].soldier].soldier_anim;
  ASSERT_EQ(anim.inputs.size(), INPUT_SLOTS);
  EXPECT_FLOAT_EQ(anim.inputs[3], 2.0f) << "the later input of an index wins";
  EXPECT_EQ(anim.input_mask, (uint64_t{1} << 3) | (uint64_t{1} << 10)) << "index 60 is ignored";
  EXPECT_TRUE(anim.controlled);
  EXPECT_TRUE(sim_.control_objects[*sim_.players[human].soldier].soldier_anim->inputs.empty());
  EXPECT_TRUE(sim_.control_objects[*sim_.players[other].soldier].soldier_anim->inputs.empty());
  ASSERT_EQ(sim_.radio_log.entries.size(), 1u);
  const RadioEntry& e = sim_.radio_log.entries[0];
  EXPECT_EQ(e.player, bot);
  EXPECT_EQ(e.sender, sim_.players[bot].soldier);
  EXPECT_EQ(e.tick, 0u) << "the bots run before the advance";
  EXPECT_EQ(e.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(sim_.controllers.size(), 1u);
  EXPECT_EQ(made->made, 1);

  players::retire(sim_, bot);  // a bot that leaves play loses its controller at the next tick
  tick(sim_);
  EXPECT_TRUE(sim_.controllers.empty());
}

TEST_F(TickTest, TheRoundStartsAfterItsCountdownAndSpawningATickLater) {
  spawn_groups();
  sim_.round_running = false;
  sim_.start_countdown = 0.05f;
  const PlayerRow p = players::add_player(sim_, Side::One, false);
  tick(sim_);
  EXPECT_FALSE(sim_.round_running);
  tick(sim_);
  EXPECT_TRUE(sim_.round_running) << "started in the second tick";
  EXPECT_EQ(sim_.round_started_at, sim_.time);
  EXPECT_FALSE(sim_.players[p].in_play);
  tick(sim_);
  EXPECT_TRUE(sim_.players[p].in_play) << "the players' phase runs from the third tick";
  const ControlObject& s = sim_.control_objects[*sim_.players[p].soldier];
  EXPECT_EQ(s.template_name, "GermanSoldier");
  EXPECT_EQ(s.mover.body.position, (Vec3{0, 1, 0})) << "a soldier appears 1 m above the point";
  EXPECT_TRUE(s.soldier_anim->player_controlled);
  EXPECT_TRUE(s.soldier_anim->human);
  EXPECT_EQ(s.soldier_anim->aim_skill, 1.0f);
}

TEST_F(TickTest, ARoundWonByTicketsRestartsTenSecondsLater) {
  spawn_groups();
  const PlayerRow p = playing(Side::One);
  sim_.players[p].score = 7;
  sim_.conquest->tickets_left = {0, 5};
  tick(sim_);
  ASSERT_EQ(sim_.round_over, RoundOver::Over);
  EXPECT_EQ(sim_.conquest->winner, Side::Two);
  EXPECT_FALSE(sim_.players[p].in_play) << "the round's end takes everybody out of play";
  EXPECT_EQ(sim_.players[p].score, 7) << "scores stand until the restart";
  run(299);
  EXPECT_EQ(sim_.round_over, RoundOver::Over);
  run(1);
  EXPECT_EQ(sim_.round_over, RoundOver::Running);
  EXPECT_EQ(sim_.players[p].score, 0);
}

TEST_F(TickTest, TheLastAwaitedHumanRestartsTheRoundAfresh) {
  sim_.min_humans = 2;
  const PlayerRow a = playing(Side::One);
  sim_.players[a].kills = 3;
  players::add_player(sim_, Side::Two, true);  // bots do not count
  tick(sim_);
  EXPECT_EQ(sim_.humans_needed, 1u);
  EXPECT_EQ(sim_.min_humans, 2u);
  EXPECT_EQ(sim_.players[a].kills, 3u);
  players::add_player(sim_, Side::Two, false);
  tick(sim_);
  EXPECT_EQ(sim_.humans_needed, 0u);
  EXPECT_EQ(sim_.min_humans, 0u);
  EXPECT_EQ(sim_.players[a].kills, 0u);
  EXPECT_TRUE(sim_.conquest) << "the fresh round has started";
}

TEST_F(TickTest, QueuedDamagesAreAppliedWithTheirSource) {
  const ObjectRow victim = soldier_at({}, Side::One);
  const ObjectRow shooter = soldier_at({}, Side::Two);
  sim_.queued_damage.push_back(QueuedDamage{.target = victim, .amount = 30, .cause = 4, .source = shooter});
  sim_.queued_damage.push_back(QueuedDamage{.target = victim, .amount = 5, .cause = 4});
  tick(sim_);
  EXPECT_TRUE(sim_.queued_damage.empty());
  EXPECT_FLOAT_EQ(sim_.control_objects[victim].armour->hit_points, 65);
  ASSERT_EQ(sim_.damage_log.entries.size(), 2u);
  EXPECT_EQ(sim_.damage_log.entries[0].source, shooter);
  EXPECT_FALSE(sim_.damage_log.entries[1].source);
  EXPECT_FALSE(sim_.damage_source) << "reset after each damage";
}

}  // namespace
}  // namespace sim

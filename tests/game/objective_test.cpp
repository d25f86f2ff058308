// Objective mode: the objectives the set-up reads from the "objectivemanager." commands, the step that takes
// each from waiting to achieved to done and decides the round, the credit for destroying a target, progress and
// the sides' shares, and composites that contain themselves.
#include "game/modes/objective_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/sim.h"
#include "support/object_level.h"

namespace {

using sim::Side;
using sim::testing::registry_from;

constexpr const char* SCRIPT =
    "ObjectTemplate.create TimerObjective Hold_T\nObjectTemplate.timeLimit 30\nObjectTemplate.setTeam 2\n"
    "ObjectTemplate.create DestroyTargetObjective Radar_T\nObjectTemplate.setTargetName RadarSpawner\n"
    "ObjectTemplate.team 1\n"
    "ObjectTemplate.create DestroyTargetObjective Bridge_T\nObjectTemplate.setTargetName BridgeSpawner\n"
    "ObjectTemplate.team 1\n"
    "ObjectTemplate.create ANDCompositeObjective All_T\nObjectTemplate.team 1\n"
    "ObjectTemplate.addObjectiveSpawnerToComposite radar\nObjectTemplate.addObjectiveSpawnerToComposite\n"
    "ObjectTemplate.addObjectiveSpawnerToComposite BRIDGE\n"
    "ObjectTemplate.create SimpleObject Rock\n"
    "ObjectTemplate.create ObjectSpawner Hold_S\nObjectTemplate.setObjectTemplate 2\n"
    "ObjectTemplate.setObjectTemplate 2 Missing\nObjectTemplate.setObjectTemplate 2 Hold_T\n"
    "ObjectTemplate.create ObjectSpawner Radar_S\nObjectTemplate.setObjectTemplate 1 Radar_T\n"
    "ObjectTemplate.create ObjectSpawner Bridge_S\nObjectTemplate.setObjectTemplate 1 Bridge_T\n"
    "ObjectTemplate.create ObjectSpawner All_S\nObjectTemplate.setObjectTemplate 1 All_T\n"
    "ObjectTemplate.create ObjectSpawner Rock_S\nObjectTemplate.setObjectTemplate 1 Rock\n"
    "ObjectTemplate.setObjectTemplate 1 Hold_T\n"
    "Object.create Hold_S\nObject.setName Hold\n"
    "Object.create Radar_S\nObject.setName Radar\n"
    "Object.create Bridge_S\nObject.setName Bridge\n"
    "Object.create All_S\nObject.setName All\n"
    "Object.create Rock_S\nObject.setName Rock\n"
    "Object.create Rock\nObject.setName Stone\n"
    "ObjectiveManager.registerObjectSpawner Hold\nobjectivemanager.registerObjectSpawner RADAR\n"
    "objectivemanager.registerObjectSpawner Bridge\nobjectivemanager.registerObjectSpawner All\n"
    "objectivemanager.registerObjectSpawner Rock\nobjectivemanager.registerObjectSpawner Stone\n"
    "objectivemanager.registerObjectSpawner Nowhere\nobjectivemanager.registerObjectSpawner Hold\n"
    "objectivemanager.setDefender 2\nobjectivemanager.setDefender x\nobjectivemanager.setDefender +2\n"
    "objectivemanager.setRootObjectSpawner 1 All\nobjectivemanager.setRootObjectSpawner 2 Hold\n";

TEST(ObjectiveSetup, RegisteredSpawnersLeadToObjectivesOfTheirTemplatesKind) {
  const auto state = objective::setup(registry_from(SCRIPT));
  ASSERT_TRUE(state);
  struct Want {
    const char* spawner;
    const char* template_name;
    size_t kind;
    Side team;
  };
  // Rock's first usable entry names a SimpleObject: no objective, though a later entry would fit; Stone is no
  // ObjectSpawner; Nowhere names no object; Hold twice gives two objectives.
  const Want want[] = {{"Hold", "Hold_T", 1, Side::Two},
                       {"RADAR", "Radar_T", 0, Side::One},
                       {"Bridge", "Bridge_T", 0, Side::One},
                       {"All", "All_T", 2, Side::One},
                       {"Hold", "Hold_T", 1, Side::Two}};
  ASSERT_EQ(state->objectives.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(state->objectives[i].spawner, want[i].spawner);
    EXPECT_EQ(state->objectives[i].template_name, want[i].template_name);
    EXPECT_EQ(state->objectives[i].kind.index(), want[i].kind);
    EXPECT_EQ(state->objectives[i].team, want[i].team);
  }
  EXPECT_EQ(std::get<sim::TimerObjective>(state->objectives[0].kind).time_limit, 30.0f);
  EXPECT_EQ(std::get<sim::DestroyTarget>(state->objectives[1].kind).target, "RadarSpawner");
  EXPECT_EQ(std::get<sim::AndComposite>(state->objectives[3].kind).members,
            (std::vector<std::string>{"radar", "BRIDGE"}));
  EXPECT_EQ(state->defender, Side::Two);
  ASSERT_EQ(state->roots.size(), 2u);
  EXPECT_EQ(state->roots[1].side, Side::Two);
  EXPECT_EQ(state->roots[1].spawner, "Hold");
}

class ObjectiveRules : public ::testing::Test {
 protected:
  explicit ObjectiveRules(std::string script = SCRIPT)
      : level_(script), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {
    sim_.objective = objective::setup(level_.level().registry);
    sim_.conquest.emplace();
  }

  // A target with armour, held by a spawner of that name.
  sim::ObjectRow target(std::string name) {
    sim::ControlObject o;
    o.armour.emplace();
    o.armour->hit_points = 100;
    o.armour->max_hit_points = 100;
    const sim::ObjectRow row = sim_.control_objects.push_back(std::move(o));
    sim::SpawnerState s;
    s.name = std::move(name);
    s.last_spawned = row;
    sim_.spawners.push_back(std::move(s));
    return row;
  }
  void destroy(sim::ObjectRow row, std::optional<sim::ObjectRow> by) {
    sim_.control_objects[row].armour->hit_points = 0;
    sim_.control_objects[row].armour->destroyed = true;
    if (by) sim_.control_objects[row].killer = sim::Killer{.kind = sim::KillerKind::Row, .row = *by};
  }
  sim::PlayerRow soldier(Side team) {
    const sim::ObjectRow s = sim_.control_objects.push_back(sim::ControlObject{});
    return sim_.players.push_back(sim::Player{.soldier = s, .team = team, .in_play = true});
  }
  void step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      sim_.tick += 1;
      objective::tick(sim_, 1.0f / 30);
    }
  }
  const sim::Objective& objective(size_t i) { return sim_.objective->objectives[i]; }

  sim::testing::ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(ObjectiveRules, ATimerIsDoneOneTickAfterItRunsOutAndWinsTheRound) {
  step(900);  // 30 s: elapsed has not passed the limit yet (or just has, in floats)
  int achieved_at = 900;
  while (objective(0).delay_timer == 0) {
    step();
    ++achieved_at;
    ASSERT_LT(achieved_at, 905);
  }
  EXPECT_FALSE(objective(0).done);
  EXPECT_FALSE(sim_.conquest->round_over);
  step();
  EXPECT_TRUE(objective(0).done);
  EXPECT_TRUE(sim_.conquest->round_over);
  EXPECT_EQ(sim_.conquest->winner, Side::Two);
  EXPECT_EQ(sim_.objective->events.back().kind, sim::ObjectiveEventKind::Done);
  EXPECT_EQ(objective::progress(sim_, 0), 1.0f);
  // Decided: nothing steps any more.
  const float elapsed = std::get<sim::TimerObjective>(objective(4).kind).elapsed;
  step(10);
  EXPECT_EQ(std::get<sim::TimerObjective>(objective(4).kind).elapsed, elapsed);
}

TEST_F(ObjectiveRules, DestroyingATargetCreditsTheSoldierOrTheVehicleHeSitsIn) {
  const sim::ObjectRow radar = target("RadarSpawner");
  const sim::ObjectRow bridge = target("bridgespawner");
  const sim::PlayerRow own = soldier(Side::One);
  const sim::PlayerRow other = soldier(Side::Two);
  const sim::ObjectRow tank = sim_.control_objects.push_back(sim::ControlObject{});
  sim_.control_objects[*sim_.players[other].soldier].in_vehicle = tank;

  sim_.control_objects[radar].armour->hit_points = 25;
  EXPECT_FLOAT_EQ(objective::progress(sim_, 1), 0.75f);
  destroy(radar, *sim_.players[own].soldier);
  destroy(bridge, tank);
  step();
  EXPECT_EQ(sim_.players[own].score, sim_.score_settings.objective);
  EXPECT_EQ(sim_.players[other].score, sim_.score_settings.objective_team_kill);
  ASSERT_GE(sim_.objective->events.size(), 2u);
  EXPECT_EQ(sim_.objective->events[0].kind, sim::ObjectiveEventKind::Credited);
  EXPECT_EQ(sim_.objective->events[0].player, own);
  step();
  EXPECT_TRUE(objective(1).done && objective(2).done);
  EXPECT_FALSE(sim_.conquest->round_over);  // destroyed targets never decide a round themselves
  step(2);                                  // the composite of both: achieved, then done
  EXPECT_TRUE(objective(3).done);
  EXPECT_TRUE(sim_.conquest->round_over);
  EXPECT_EQ(sim_.conquest->winner, Side::One);
}

TEST_F(ObjectiveRules, TargetsAreFoundThroughTheFirstSpawnerOfTheirName) {
  const sim::ObjectRow radar = target("RadarSpawner");
  target("RADARSPAWNER");
  EXPECT_EQ(objective::find_target(sim_, "radarspawner"), radar);
  sim_.control_objects[radar].removed = true;
  EXPECT_FALSE(objective::find_target(sim_, "radarspawner"));  // the later one is not tried
  EXPECT_FALSE(objective::find_target(sim_, "Nothing"));
}

TEST_F(ObjectiveRules, SharesAndChildrenProgress) {
  target("RadarSpawner");
  sim_.control_objects[sim::ObjectRow(0)].armour->hit_points = 50;
  // Bridge has no target: its progress is 1. The composite of Radar and Bridge is the mean.
  EXPECT_FLOAT_EQ(objective::team_share(sim_, Side::One), 0.75f);
  EXPECT_EQ(objective::children_progress(sim_, {"Bridge", "Brigde", "bridge"}), (std::vector<float>{1, 1}));
  step(450);
  EXPECT_NEAR(objective::team_share(sim_, Side::Two), 0.5f, 1e-3);
  EXPECT_EQ(objective::team_share(sim_, Side::None), 0.0f);
}

TEST(ObjectiveComposites, ChildrenAreTheFirstValuesOfTheirLines) {
  const con::TemplateRegistry reg = registry_from(
      "ObjectTemplate.create ANDCompositeObjective C\nObjectTemplate.addObjectiveSpawnerToComposite Bridge\n"
      "ObjectTemplate.addObjectiveSpawnerToComposite\nObjectTemplate.addObjectiveSpawnerToComposite Depot x\n");
  EXPECT_EQ(objective::composite_children(*reg.find("objecttemplate", "C")),
            (std::vector<std::string>{"Bridge", "Depot"}));
}

constexpr const char* CYCLES =
    "ObjectTemplate.create ANDCompositeObjective Self_T\nObjectTemplate.addObjectiveSpawnerToComposite Self\n"
    "ObjectTemplate.addObjectiveSpawnerToComposite Clock\n"
    "ObjectTemplate.create ANDCompositeObjective A_T\nObjectTemplate.addObjectiveSpawnerToComposite B\n"
    "ObjectTemplate.create ANDCompositeObjective B_T\nObjectTemplate.addObjectiveSpawnerToComposite A\n"
    "ObjectTemplate.addObjectiveSpawnerToComposite Clock\n"
    "ObjectTemplate.create TimerObjective Clock_T\nObjectTemplate.timeLimit 10\nObjectTemplate.setTeam 1\n"
    "ObjectTemplate.setObjectiveDelay -5\n"
    "ObjectTemplate.create ANDCompositeObjective Empty_T\n"
    "ObjectTemplate.create ObjectSpawner Self_S\nObjectTemplate.setObjectTemplate 1 Self_T\n"
    "ObjectTemplate.create ObjectSpawner A_S\nObjectTemplate.setObjectTemplate 1 A_T\n"
    "ObjectTemplate.create ObjectSpawner B_S\nObjectTemplate.setObjectTemplate 1 B_T\n"
    "ObjectTemplate.create ObjectSpawner Clock_S\nObjectTemplate.setObjectTemplate 1 Clock_T\n"
    "ObjectTemplate.create ObjectSpawner Empty_S\nObjectTemplate.setObjectTemplate 1 Empty_T\n"
    "Object.create Self_S\nObject.setName Self\nObject.create A_S\nObject.setName A\n"
    "Object.create B_S\nObject.setName B\nObject.create Clock_S\nObject.setName Clock\n"
    "Object.create Empty_S\nObject.setName Empty\n"
    "objectivemanager.registerObjectSpawner Self\nobjectivemanager.registerObjectSpawner A\n"
    "objectivemanager.registerObjectSpawner B\nobjectivemanager.registerObjectSpawner Clock\n"
    "objectivemanager.registerObjectSpawner Empty\n";

class ObjectiveCycles : public ObjectiveRules {
 protected:
  // Without a conquest state no round is decided, so the empty composite does not stop the others.
  ObjectiveCycles() : ObjectiveRules(CYCLES) { sim_.conquest.reset(); }
};

TEST_F(ObjectiveCycles, CompositesThatContainThemselvesEndTheirProgress) {
  ASSERT_EQ(sim_.objective->objectives.size(), 5u);
  // Self counts only its clock. A counts B, which counts its clock and not A again (0.5); B counts its clock and A,
  // whose only member, B, is not counted again, so that A adds 0 there (0.25).
  EXPECT_EQ(objective::progress(sim_, 0), 0.0f);
  step(150);  // 5 s of the 10 s clock
  EXPECT_NEAR(objective::progress(sim_, 0), 0.5f, 1e-3);
  EXPECT_NEAR(objective::progress(sim_, 1), 0.5f, 1e-3);
  EXPECT_NEAR(objective::progress(sim_, 2), 0.25f, 1e-3);
  EXPECT_NEAR(objective::children_progress(sim_, {"A", "Self"}).at(1), 0.5f, 1e-3);
  EXPECT_EQ(objective::progress(sim_, 4), 0.0f);  // no members: 0, and achieved at once
  EXPECT_TRUE(objective(4).done);
}

TEST_F(ObjectiveCycles, ANegativeDelayDoesNotCompleteAWaitingObjective) {
  step();
  EXPECT_FALSE(objective(3).done);
  EXPECT_EQ(objective(3).delay_timer, 0.0f);
  while (objective(3).delay_timer == 0) step();  // the clock runs out and is achieved...
  EXPECT_GT(objective(3).delay_timer, 0.0f);
  EXPECT_FALSE(objective(3).done);
  step();  // ...and done on the next tick, its delay below zero
  EXPECT_TRUE(objective(3).done);
}

}  // namespace

// A chain of composites in which every link names the next one twice, its last link naming a 10 s timer twice:
// every link's progress is the timer's. Worked out anew at every naming, a tick would visit the timer 2^48
// times; each objective is worked out once per call.
TEST(ObjectiveChains, ALinkNamingItsMemberTwiceIsWorkedOutOncePerCall) {
  constexpr int LINKS = 48;
  std::string script =
      "ObjectTemplate.create TimerObjective Clock_T\nObjectTemplate.timeLimit 10\nObjectTemplate.setTeam 2\n"
      "ObjectTemplate.create ObjectSpawner Clock_S\nObjectTemplate.setObjectTemplate 2 Clock_T\n"
      "Object.create Clock_S\nObject.setName Clock\n";
  for (int i = 0; i < LINKS; ++i) {
    const std::string member = i + 1 < LINKS ? "Link" + std::to_string(i + 1) : "Clock";
    const std::string link = "Link" + std::to_string(i);
    script += "ObjectTemplate.create ANDCompositeObjective " + link + "_T\nObjectTemplate.team 1\n" +
              "ObjectTemplate.addObjectiveSpawnerToComposite " + member + "\n" +
              "ObjectTemplate.addObjectiveSpawnerToComposite " + member + "\n" +
              "ObjectTemplate.create ObjectSpawner " + link + "_S\nObjectTemplate.setObjectTemplate 1 " + link +
              "_T\nObject.create " + link + "_S\nObject.setName " + link + "\n" +
              "objectivemanager.registerObjectSpawner " + link + "\n";
  }
  script += "objectivemanager.registerObjectSpawner Clock\nobjectivemanager.setDefender 2\n"
            "objectivemanager.setRootObjectSpawner 1 Link0\nobjectivemanager.setRootObjectSpawner 2 Clock\n";
  sim::testing::ObjectLevel level(script);
  level.mutable_level().mode = "GPM_OBJECTIVEMODE";
  sim::Sim sim = sim::Sim::create(level.level(), 1.0 / 30);
  sim::start_round(sim);
  sim.round_running = true;
  ASSERT_TRUE(sim.objective);
  ASSERT_EQ(sim.objective->objectives.size(), static_cast<size_t>(LINKS + 1));

  // Every tick asks both sides' shares for the tickets; 5 s of the 10 s clock have run after 150 ticks.
  for (int t = 0; t < 150; ++t) sim::tick(sim);
  const float clock = objective::progress(sim, LINKS);
  EXPECT_NEAR(clock, 0.5f, 1e-3);
  EXPECT_EQ(objective::team_share(sim, Side::One), clock);
  EXPECT_EQ(objective::progress(sim, 0), clock);
  EXPECT_EQ(objective::children_progress(sim, {"Link0", "link47", "Link0"}), (std::vector<float>{clock, clock, clock}));
}

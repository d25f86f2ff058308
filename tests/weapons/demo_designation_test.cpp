// A scout's designation through the tick on the demo level: a human player with the scout kit raises his binoculars
// as a client's keys raise them, looks down at the ground and presses fire; the same tick puts the artillery's mark
// 30 m above him, facing the point he looked at, and tells his side on the radio. The next designation sets the
// mark still hanging off first, and one made looking at the sky leaves its mark where it began, unannounced. A mark
// long ended is never mistaken for the mine that took its row.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/demo_weapons.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "physics/anim/soldier_motion.h"
#include "replica/capture.h"
#include "sim/firearms/firearm_template.h"
#include "sim/sim.h"
#include "weapons/projectile_strikes.h"

namespace sim {
namespace {

constexpr uint64_t SCOUT_KIT = 2;         // side one's third kit
constexpr uint64_t BINOCULARS_KEY = 21;  // c_PIMenuSelect8: item 8
constexpr uint64_t ENGINEER_KIT = 3;      // side one's fourth kit
constexpr uint64_t MINE_KEY = 20;         // c_PIMenuSelect7: item 7

class DemoDesignation : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_.emplace(Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30));
    sim().round_running = true;
    start_round(sim());
    player_ = players::join(sim(), Side::One);
    // The kit the client's spawn choice asks for, as the server takes it.
    sim().players[player_].kit = players::clamp_kit(sim(), Side::One, SCOUT_KIT);
    for (int t = 0; t < 300 && !(sim().players[player_].in_play && sim().players[player_].soldier); ++t) tick(sim());
    ASSERT_TRUE(sim().players[player_].soldier);
    scout_ = *sim().players[player_].soldier;
  }
  Sim& sim() { return *sim_; }
  SoldierAnim& anim() { return *sim().control_objects[scout_].soldier_anim; }
  bool holds(std::string_view weapon) { return anim().active_weapon && anim().active_weapon->tmpl->name == weapon; }
  void press(std::vector<ControlInput> inputs, int ticks = 1) {
    for (int t = 0; t < ticks; ++t) {
      replica::apply_inputs(sim(), player_.value, inputs);
      tick(sim());
    }
  }
  // Holds fire until a new mark is made; its row.
  std::optional<ProjectileRow> designate() {
    const std::optional<ProjectileRef> before = anim().active_weapon->strike_projectile;
    for (int t = 0; t < 200; ++t) {
      press({{.input = firearms::INPUT_FIRE, .value = 1.0f}});
      const std::optional<ProjectileRef> now = anim().active_weapon->strike_projectile;
      if (now != before) return now ? std::optional(now->row) : std::nullopt;
      press({}, 1);
    }
    return std::nullopt;
  }
  // Raises the binoculars, lands and looks down at the ground a few metres ahead.
  void look_down_through_binoculars() {
    for (int t = 0; t < 60 && !holds(gamemaker::DEMO_BINOCULARS); ++t) {
      press({{.input = BINOCULARS_KEY, .value = 1.0f}});
    }
    ASSERT_TRUE(holds(gamemaker::DEMO_BINOCULARS)) << "the scout kit carries binoculars";
    press({}, 30);  // he lands and the binoculars come up
    press({{.input = anim::INPUT_LOOK_Y, .value = 1.0f}}, 10);
    press({}, 2);
    ASSERT_LT(anim().look_pitch, -5.0f);
  }
  size_t artillery_calls() {
    size_t n = 0;
    for (const RadioEntry& e : sim().radio_log.entries) n += e.message.name == projectile::ARTILLERY_MESSAGE ? 1 : 0;
    return n;
  }

  std::optional<Sim> sim_;
  PlayerRow player_{0};
  ObjectRow scout_{0};
};

TEST_F(DemoDesignation, AScoutCallsTheArtilleryWhereHeLooks) {
  look_down_through_binoculars();
  ASSERT_FALSE(HasFatalFailure());
  const size_t calls = artillery_calls();
  const std::optional<ProjectileRow> first = designate();
  ASSERT_TRUE(first);
  const ControlObject& scout = sim().control_objects[scout_];
  {
    const Projectile& mark = sim().projectiles[*first];
    EXPECT_EQ(mark.projectile_template->name, gamemaker::DEMO_ARTILLERY_SHELL);
    EXPECT_EQ(mark.owner, scout_);
    EXPECT_EQ(mark.state, ProjectileState::Flying);
    EXPECT_EQ(mark.velocity, Vec3{}) << "it waits";
    const Vec3 above = mark.position - scout.mover.body.position;
    EXPECT_NEAR(above.x, 0.0f, 1.0f);
    EXPECT_NEAR(above.z, 0.0f, 1.0f);
    EXPECT_GT(above.y, 30.0f) << "30 m above his eyes";
    EXPECT_LT(above.y, 33.0f);
    ASSERT_TRUE(mark.placement);
    EXPECT_EQ(mark.placement->soldier, scout_);
    EXPECT_EQ(mark.placement->team, scout.team);
    const Vec3 point = mark.placement->point;
    const Vec3 ahead = point - scout.mover.body.position;
    // 25 degrees down from his eyes, on the slope below him.
    EXPECT_LT(std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z), 30.0f) << "the ground some metres ahead";
    EXPECT_LT(ahead.y, 0.0f);
    EXPECT_NEAR(point.y, gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, point.x, point.z), 0.2);
    // It faces the point.
    const Vec3 to = point - mark.position;
    const Vec3 forward{mark.rotation[6], mark.rotation[7], mark.rotation[8]};
    EXPECT_NEAR(dot(forward, to) / std::sqrt(dot(to, to)), 1.0f, 1e-3f);
  }
  ASSERT_EQ(artillery_calls(), calls + 1);
  const RadioEntry& call = sim().radio_log.entries.back();
  EXPECT_EQ(call.sender, scout_);
  EXPECT_EQ(call.player, player_);
  EXPECT_EQ(call.team, Side::One);
  EXPECT_EQ(call.message.number, projectile::ARTILLERY_NUMBER);
  EXPECT_EQ(call.message.scope, RadioScope::Team);
  EXPECT_FALSE(call.target);
  const Vec3 hanging = sim().projectiles[*first].position;
  press({}, 30);
  EXPECT_EQ(sim().projectiles[*first].position, hanging) << "still waiting a second later";

  // The next designation sets the first mark off.
  const size_t blasts = sim().blast_log.entries.size();
  const std::optional<ProjectileRow> second = designate();
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_EQ(sim().projectiles[*first].state, ProjectileState::Detonated);
  EXPECT_GT(sim().blast_log.entries.size(), blasts) << "with its blast";
  EXPECT_EQ(artillery_calls(), calls + 2);

  // Looking at the sky he meets nothing within 10 km: the mark stays where it began, with no target and no call.
  press({{.input = anim::INPUT_LOOK_Y, .value = -1.0f}}, 60);
  ASSERT_GT(anim().look_pitch, 30.0f);
  const std::optional<ProjectileRow> sky = designate();
  ASSERT_TRUE(sky);
  EXPECT_EQ(sim().projectiles[*second].state, ProjectileState::Detonated);
  const Projectile& lost = sim().projectiles[*sky];
  EXPECT_FALSE(lost.placement);
  const Vec3 off = lost.position - sim().control_objects[scout_].mover.body.position;
  EXPECT_LT(off.y, 3.0f) << "at his eyes, where the shot began";
  EXPECT_EQ(artillery_calls(), calls + 2);
}

// His mark hangs its 20 s and ends; 10 s later its row is free, and an engineer's mine laid beside him takes it.
// The scout's next designation makes a new mark and leaves the mine lying armed: the weapon's last strike is the
// projectile it made, not whatever holds that row now.
TEST_F(DemoDesignation, ANewDesignationLeavesAnotherProjectileInItsEndedMarksRowAlone) {
  const PlayerRow sapper = players::join(sim(), Side::One);
  sim().players[sapper].kit = players::clamp_kit(sim(), Side::One, ENGINEER_KIT);
  for (int t = 0; t < 300 && !(sim().players[sapper].in_play && sim().players[sapper].soldier); ++t) tick(sim());
  ASSERT_TRUE(sim().players[sapper].soldier);
  const ObjectRow engineer = *sim().players[sapper].soldier;
  const auto engineer_holds = [&](std::vector<ControlInput> keys, int ticks) {
    for (int t = 0; t < ticks; ++t) {
      replica::apply_inputs(sim(), sapper.value, keys);
      tick(sim());
    }
  };
  const auto holds_mine = [&] {
    const SoldierAnim& a = *sim().control_objects[engineer].soldier_anim;
    return a.active_weapon && a.active_weapon->tmpl->name == gamemaker::DEMO_MINE;
  };
  for (int t = 0; t < 60 && !holds_mine(); ++t) engineer_holds({{.input = MINE_KEY, .value = 1.0f}}, 1);
  ASSERT_TRUE(holds_mine());

  look_down_through_binoculars();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(sim().projectiles.empty()) << "nobody has fired yet";
  const std::optional<ProjectileRow> first = designate();
  ASSERT_TRUE(first);
  const uint32_t first_generation = sim().projectiles[*first].generation;
  for (int t = 0; t < 25 * 30 && sim().projectiles[*first].state == ProjectileState::Flying; ++t) press({});
  ASSERT_EQ(sim().projectiles[*first].state, ProjectileState::Expired) << "the mark ran out unanswered";
  press({}, 10 * 30 + 15);  // its row is free again

  for (int t = 0; t < 60 && sim().explosives.empty(); ++t) {
    engineer_holds({{.input = firearms::INPUT_FIRE, .value = 1.0f}}, 1);
  }
  ASSERT_EQ(sim().explosives.size(), 1u) << "his mine is on record";
  const ProjectileRow mine = sim().explosives[0].projectiles.at(0);
  ASSERT_EQ(mine, *first) << "the mine took the mark's row";
  ASSERT_EQ(sim().projectiles[mine].projectile_template->name, gamemaker::DEMO_MINE_PROJECTILE);
  EXPECT_EQ(sim().projectiles[mine].generation, first_generation + 1);
  engineer_holds({}, 5);
  const Vec3 laid = sim().projectiles[mine].position;

  const size_t blasts = sim().blast_log.entries.size();
  const size_t calls = artillery_calls();
  const std::optional<ProjectileRow> second = designate();
  ASSERT_TRUE(second);
  EXPECT_NE(*second, mine);
  EXPECT_EQ(sim().projectiles[*second].projectile_template->name, gamemaker::DEMO_ARTILLERY_SHELL);
  EXPECT_EQ(artillery_calls(), calls + 1) << "the call goes out as ever";
  press({}, 2);
  EXPECT_EQ(sim().projectiles[mine].state, ProjectileState::Flying) << "the engineer's mine lies armed";
  EXPECT_EQ(sim().projectiles[mine].position, laid);
  EXPECT_EQ(sim().blast_log.entries.size(), blasts) << "nothing went off";
  EXPECT_EQ(sim().explosives[0].projectiles.at(0), mine);
}

}  // namespace
}  // namespace sim

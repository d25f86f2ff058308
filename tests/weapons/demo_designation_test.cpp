// A scout's designation through the tick on the demo level: a human player with the scout kit raises his binoculars
// as a client's keys raise them, looks down at the ground and presses fire; the same tick puts the artillery's mark
// 30 m above him, facing the point he looked at, and tells his side on the radio. The next designation sets the
// mark still hanging off first, and one made looking at the sky leaves its mark where it began, unannounced.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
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
    const std::optional<ProjectileRow> before = anim().active_weapon->strike_projectile;
    for (int t = 0; t < 200; ++t) {
      press({{.input = firearms::INPUT_FIRE, .value = 1.0f}});
      const std::optional<ProjectileRow> now = anim().active_weapon->strike_projectile;
      if (now && now != before) return now;
      if (anim().active_weapon->strike_projectile != before) return std::nullopt;
      press({}, 1);
    }
    return std::nullopt;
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
  for (int t = 0; t < 60 && !holds(gamemaker::DEMO_BINOCULARS); ++t) press({{.input = BINOCULARS_KEY, .value = 1.0f}});
  ASSERT_TRUE(holds(gamemaker::DEMO_BINOCULARS)) << "the scout kit carries binoculars";
  press({}, 30);  // he lands and the binoculars come up
  // He looks down at the ground a few metres ahead.
  press({{.input = anim::INPUT_LOOK_Y, .value = 1.0f}}, 10);
  press({}, 2);
  ASSERT_LT(anim().look_pitch, -5.0f);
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

}  // namespace
}  // namespace sim

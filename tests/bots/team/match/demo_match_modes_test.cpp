// The demo level's match data: both sides' bases to spawn at in capture the flag and team deathmatch, no control
// points in team deathmatch, and side 1's airfield plane with an open point and a point that seats a bot within
// 300 m.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_match.h"
#include "gamemaker/level_airfields.h"
#include "gamemaker/level_modes.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace {

using sim::Side;

// Each test builds its own Sim from the demo level, marks the round as running before start_round,
// and then ticks it so that spawns and placed vehicles can be read. The first test runs the same
// checks for three modes, with conquest as the one that must have control points. The second finds
// a plane by template and place, then measures spawn points against it.
TEST(DemoMatchModes, BotsOfBothSidesSpawnAtTheirBasesInCaptureTheFlagAndTeamDeathmatch) {
  struct Case {
    std::string mode;
    bool flags;  // conquest's control points
  };
  for (const Case& c : {Case{"ctf", false}, Case{"tdm", false}, Case{"conquest", true}}) {
    SCOPED_TRACE(c.mode);
    const auto level = bot_demo::load(c.mode);
    // A fatal failure here leaves the whole test, so the modes after a level that does not load
    // are not tried.
    ASSERT_TRUE(level);
    sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
    sim.round_running = true;
    sim::start_round(sim);
    ASSERT_TRUE(sim.conquest);
    EXPECT_EQ(!sim.conquest->control_points.empty(), c.flags);
    EXPECT_EQ(sim.conquest->spawn_groups.at(gamemaker::DEMO_GROUP_BASE1).team, Side::One);
    EXPECT_EQ(sim.conquest->spawn_groups.at(gamemaker::DEMO_GROUP_BASE2).team, Side::Two);
    EXPECT_FALSE(sim.conquest->kits[0].empty());
    EXPECT_FALSE(sim.conquest->kits[1].empty());
    const sim::PlayerRow one = players::add_player(sim, Side::One, true);
    const sim::PlayerRow two = players::add_player(sim, Side::Two, true);
    // Waits at most 30 ticks, one second of game time at 1/30 s a step, and stops as soon as both
    // are in play.
    for (int i = 0; i < 30 && !(sim.players[one].in_play && sim.players[two].in_play); ++i) sim::tick(sim);
    EXPECT_TRUE(sim.players[one].in_play);
    EXPECT_TRUE(sim.players[two].in_play);
  }
}

TEST(DemoMatchModes, Side1sAirfieldPlaneHasAnOpenAndAMarkedSpawnGroupWithin300m) {
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  sim.round_running = true;
  sim::start_round(sim);
  for (int i = 0; i < 5; ++i) sim::tick(sim);
  const sim::ControlObject* plane = nullptr;
  for (const sim::ControlObject& o : sim.control_objects) {
    const sim::Vec3 at = o.mover.body.position;
    const float off = std::hypot(at.x - static_cast<float>(gamemaker::DEMO_AIRFIELD_1.plane_x_m),
                                 at.z - static_cast<float>(gamemaker::DEMO_AIRFIELD_1.plane_z_m));
    // The pointer goes into sim.control_objects, so the sim is not ticked again while it is in
    // use.
    if (!o.removed && o.template_name == "Stuka" && !o.driver && off < 20) plane = &o;
  }
  ASSERT_TRUE(plane) << "side 1's airfield plane stands unmanned";
  // Distance over the ground only: a difference in height between plane and spawn point does not
  // count.
  const auto flat = [&](sim::Vec3 a) {
    return std::hypot(a.x - plane->mover.body.position.x, a.z - plane->mover.body.position.z);
  };
  const sim::SpawnGroup& airfield = sim.conquest->spawn_groups.at(gamemaker::DEMO_AIRFIELD_SPAWN_GROUP_1);
  EXPECT_EQ(airfield.team, Side::One);
  ASSERT_EQ(airfield.spawn_points.size(), 1u);
  EXPECT_TRUE(airfield.spawn_points[0].ai_enter_on_spawn);
  EXPECT_LT(flat(airfield.spawn_points[0].position), 300.0f);
  EXPECT_TRUE(players::spawn_point_usable(sim, airfield.spawn_points[0], Side::One, true)) << "a seat is free";
  const sim::SpawnGroup& base = sim.conquest->spawn_groups.at(gamemaker::DEMO_GROUP_BASE1);
  // With neither flag set, this is the open point, the counterpart of the airfield's point that
  // seats a bot.
  EXPECT_FALSE(base.spawn_points[0].ai_enter_on_spawn || base.spawn_points[0].enter_on_spawn);
  EXPECT_LT(flat(base.spawn_points[0].position), 300.0f);
}

}  // namespace

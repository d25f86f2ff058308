// The air gunner on the demo level: a bot seated by the game's seat entry at the rear gun of the dive bomber (seat
// 1: a 300 m/s machine gun and a flare gun) or of the trainer (one 25 m/s gun), enemies seated in aircraft made
// through the object factory, and the seat view the bot phase builds.
#include "bots/individual/air_gunner.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bots/api/views.h"
#include "fire_game.h"
#include "game/entry/entry.h"
#include "gamemaker/demo_air_gunner.h"
#include "sim/create/object_factory.h"

namespace {

using fire_test::Vec3;
using life::Secondary;

constexpr sim::Mat3 LEVEL{1, 0, 0, 0, 1, 0, 0, 0, 1};

// Player 0 the gunner of side 1; players 1 and 2 enemy pilots.
struct AirGunner : ::testing::Test {
  fire_test::Game g{{{sim::Side::One, 0}, {sim::Side::Two, 2}, {sim::Side::Two, 2}}};
  sim::BotView view;
  Vec3 base{};

  sim::ObjectRow make(std::string_view name, Vec3 at) {
    auto made = create::create_object(g.sim, name, at, LEVEL);
    EXPECT_TRUE(made);
    return std::get<sim::ObjectRow>(*made);
  }
  void seat(size_t player, sim::ObjectRow vehicle, uint64_t seat_index) {
    entry::enter_seat(g.sim, *g.sim.players[g.players[player]].soldier, vehicle, seat_index);
    ASSERT_TRUE(g.soldier(player).in_vehicle);
  }
  // Seats the gunner in the plane made at the base, and builds his view.
  void gunner_in(std::string_view plane) {
    base = g.soldier(0).mover.body.position + Vec3{0, 40, 0};
    const sim::ObjectRow own = make(plane, base);
    g.sim.control_objects[own].mover.inert = true;
    seat(0, own, 1);
    view = g.view(0);
    ASSERT_TRUE(view.seat);
  }
  const std::vector<sim::PlayerView>& views() {
    view.view_cache.filled = false;
    return bot_api::player_views(view);
  }
  void move(sim::ObjectRow row, Vec3 at) { g.sim.control_objects[row].mover.body.position = at; }
};

TEST_F(AirGunner, ASeatWhoseOnlyGunFliesAt25MetresASecondHasNoTarget) {
  gunner_in(gamemaker::DEMO_SLOW_GUNNER_PLANE);
  ASSERT_EQ(view.seat->parts.size(), 1u);
  EXPECT_EQ(view.seat->parts[0].velocity, gamemaker::DEMO_TRAINER_GUN_SPEED);
  const sim::ObjectRow enemy = make("Sikorsky_H5", view.seat->seat_position + Vec3{60, 0, 0});
  seat(1, enemy, 0);
  life::FireState state;
  bot_api::SoldierView scratch;
  const life::AirAim aim = life::air_target(state.gunner_track, view, *view.seat, views(), state, scratch);
  EXPECT_EQ(aim.secondary, Secondary::NoTarget);
}

TEST_F(AirGunner, NearestAircraftTiesToTheLowerRowAndNothingAt480m) {
  gunner_in(gamemaker::DEMO_GUNNER_PLANE);
  ASSERT_EQ(view.seat->parts.size(), 2u);
  const Vec3 g0 = view.seat->seat_position;
  const sim::ObjectRow a = make("Sikorsky_H5", g0 + Vec3{100, 0, 0});
  const sim::ObjectRow b = make("Sikorsky_H5", g0 + Vec3{-100, 0, 0});
  seat(1, a, 0);
  seat(2, b, 0);
  life::FireState state;
  state.gunner_track.tag = life::GunnerTag::Idle;
  bot_api::SoldierView scratch;
  life::AirAim aim = life::air_target(state.gunner_track, view, *view.seat, views(), state, scratch);
  ASSERT_EQ(state.gunner_track.tag, life::GunnerTag::Tracking);
  EXPECT_EQ(state.gunner_track.row, g.players[1]);
  EXPECT_TRUE(aim.fire_primary);
  EXPECT_EQ(aim.secondary, Secondary::Fire) << "a helicopter: both weapons";
  // Both at 480 m and beyond: none; the track empties, and without a held target there is nothing to shoot.
  move(a, g0 + Vec3{480, 0, 0});
  move(b, g0 + Vec3{-500, 0, 0});
  aim = life::air_target(state.gunner_track, view, *view.seat, views(), state, scratch);
  EXPECT_EQ(state.gunner_track.tag, life::GunnerTag::Idle);
  EXPECT_EQ(aim.secondary, Secondary::NoTarget);
  // With a held target the ordinary choice's point is the answer.
  state.has_target = true;
  state.target_row = g.players[2];
  state.target_point = g0 + Vec3{-500, 0, 0};
  aim = life::air_target(state.gunner_track, view, *view.seat, views(), state, scratch);
  EXPECT_EQ(aim.point, state.target_point);
  EXPECT_TRUE(aim.fire_primary);
}

TEST_F(AirGunner, AFastPlaneGetsThePrimaryOnlyAndSamples005sApartKeepTheVelocity) {
  gunner_in(gamemaker::DEMO_GUNNER_PLANE);
  const Vec3 g0 = view.seat->seat_position;
  const sim::ObjectRow plane = make("Stuka", g0 + Vec3{150, 0, 0});
  seat(1, plane, 0);
  life::FireState state;
  state.gunner_track.tag = life::GunnerTag::Idle;
  bot_api::SoldierView scratch;
  ASSERT_TRUE(bot_api::soldier_view(view, plane, scratch));
  const float radius = scratch.size;
  // 60 m/s along z, sampled every 0.2 s.
  life::AirAim aim;
  for (int i = 0; i < 4; ++i) {
    move(plane, g0 + Vec3{150, 0, 12.0f * i});
    aim = life::air_target(state.gunner_track, view, *view.seat, views(), state, scratch);
    view.time += 0.2;
  }
  EXPECT_NEAR(state.gunner_track.velocity.z, 60.0f, 0.01f);
  EXPECT_TRUE(aim.fire_primary);
  EXPECT_EQ(aim.secondary, radius >= life::GUNNER_BIG_M ? Secondary::Fire : Secondary::Hold) << "radius " << radius;
  // The lead lies ahead of the plane along its way.
  EXPECT_GT(aim.point.z, 36.0f + g0.z);
  // A sample 0.05 s after the last keeps the velocity and the sample.
  const life::GunnerTrack before = state.gunner_track;
  view.time = before.last_time + 0.05;
  move(plane, g0 + Vec3{150, 0, 100});
  life::air_target(state.gunner_track, view, *view.seat, views(), state, scratch);
  EXPECT_EQ(state.gunner_track.velocity, before.velocity);
  EXPECT_EQ(state.gunner_track.last_time, before.last_time);
}

}  // namespace

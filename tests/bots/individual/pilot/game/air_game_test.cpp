// Sixteen lone bots on the demo level through the server's game, watched as a player would see them: a bot walks
// to the helicopter on its pad, boards it by its own boarding, lifts it and holds it over the ground on its way.
// Two runs give the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "../../life/life_game.h"
#include "bots/individual/pilot/pilot.h"

namespace {

using life_test::life_of;
using life_test::lone_game;

constexpr uint64_t THREE_MINUTES = 180 * 30;

// One bot's time in the pilot seat of one aircraft, as seen from outside.
struct Sortie {
  std::string aircraft;
  sim::Side side = sim::Side::None;
  sim::Vec3 boarded_at{};
  float highest_m = 0;    // above the ground
  float farthest_m = 0;   // from where it was boarded, on the ground plane
  float low_after_climb_m = 1e9f;  // the lowest over the ground once 30 m up and 20 s on
  double first_up_s = -1;  // when it was first 30 m over the ground
  bool flying_flag = false;
  sim::Vec3 lift_off{};  // where the pilot's flying flag was first set
};

float ground(const sim::Sim& s, float x, float z) {
  const sim::BotView v{.sim = &s};
  return pilot::view_ground(v, x, z);
}

// The sorties of a game run for `ticks`, keyed by (player, aircraft row).
std::map<std::pair<uint64_t, uint64_t>, Sortie> fly(sim::Sim& s, uint64_t ticks) {
  std::map<std::pair<uint64_t, uint64_t>, Sortie> sorties;
  for (uint64_t i = 0; i < ticks; ++i) {
    sim::tick(s);
    const double t = static_cast<double>(s.tick) * s.dt;
    for (uint64_t r = 0; r < s.players.size(); ++r) {
      const sim::Player& p = s.players[sim::PlayerRow(r)];
      if (!p.is_bot || !p.soldier) continue;
      const sim::ControlObject& soldier = s.control_objects[*p.soldier];
      if (!soldier.in_vehicle || soldier.seat != 0) continue;
      const sim::ControlObject& craft = s.control_objects[*soldier.in_vehicle];
      const std::string name(craft.template_name);
      if (name != "Stuka" && name != "Spitfire" && name != "Sikorsky_H5") continue;
      const sim::Vec3 at = craft.mover.body.position;
      auto [it, fresh] = sorties.try_emplace({r, soldier.in_vehicle->value});
      Sortie& f = it->second;
      if (fresh) f = Sortie{.aircraft = name, .side = p.team, .boarded_at = at};
      const float h = at.y - ground(s, at.x, at.z);
      f.highest_m = std::max(f.highest_m, h);
      f.farthest_m = std::max(f.farthest_m, std::hypot(at.x - f.boarded_at.x, at.z - f.boarded_at.z));
      if (f.first_up_s < 0 && h > 30) f.first_up_s = t;
      if (f.first_up_s >= 0 && t > f.first_up_s + 20) f.low_after_climb_m = std::min(f.low_after_climb_m, h);
      if (const life::Life* l = life_of(s, sim::PlayerRow(r)); l && l->pilot.flying && !f.flying_flag) {
        f.flying_flag = true;
        f.lift_off = at;
      }
    }
  }
  return sorties;
}

TEST(LoneAir, ABotLiftsTheHelicopterFromItsPadAndHoldsItOverTheGround) {
  auto game = lone_game(16);
  const auto sorties = fly(*game, THREE_MINUTES);
  bool lifted = false;
  for (const auto& [key, f] : sorties) {
    if (f.aircraft != "Sikorsky_H5" || f.first_up_s < 0) continue;
    lifted = true;
    EXPECT_GT(f.low_after_climb_m, 20.0f) << "it does not fall back";
    EXPECT_LT(f.highest_m, 70.0f) << "nor climb far over its 40 m";
    EXPECT_GT(f.farthest_m, 300.0f) << "on its way";
  }
  EXPECT_TRUE(lifted);
}

TEST(LoneAir, TwoRunsFlyTheSameGame) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    auto game = lone_game(16);
    const auto sorties = fly(*game, 3000);
    std::string d = life_test::digest(*game);
    for (const auto& [key, f] : sorties) {
      d += std::to_string(key.first) + ' ' + f.aircraft + ' ' + std::to_string(f.highest_m) + '\n';
    }
    if (run == 0) first = d;
    else EXPECT_EQ(d, first);
  }
}

}  // namespace

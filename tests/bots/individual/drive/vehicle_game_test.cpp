// Bots with vehicles, packs and mines in a game made by the server: sixteen bots by `--bots 16` through
// server::new_game, the vehicle life controller of tests/support on both sides, kits handed round by player row,
// two cars by each base made by the object factory, the supply trucks at half their hit points and every bot
// wounded once a minute, as a fight would leave them, and ten minutes of sim::tick. The test prints what it saw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bots/attach/stand_in.h"
#include "bots/body/ground_tests.h"
#include "sim/create/object_factory.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "gamemaker/scripts_writer.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/vehicle_life.h"

namespace {

constexpr uint64_t TICKS_PER_S = 30;

struct LifeGame {
  sim::Sim sim;
  std::shared_ptr<vehicle_tests::LifePlan> plan;
};

LifeGame life_game(size_t bots) {
  LifeGame g{server::new_game(bot_demo::level(), bots), std::make_shared<vehicle_tests::LifePlan>()};
  g.sim.start_countdown = 0;
  g.sim.round_running = true;
  g.plan->world = bots::shared_world(*g.sim.factories.at(sim::Side::One));
  g.plan->tuning = life::vehicle_tuning(gamemaker::DEMO_LEVEL);
  vehicle_tests::install_lives(g.sim, g.plan);
  // Two cars by each base's flag, made by the object factory before the bots' first tick.
  for (const sim::ControlPointState& c : g.sim.conquest->control_points) {
    if (c.team == sim::Side::None) continue;
    for (const float dx : {30.0f, 36.0f}) {
      const float x = c.position.x + dx, z = c.position.z + 30.0f;
      const std::optional<float> h = body::terrain_height(g.sim.level, x, z);
      auto made = create::create_object(g.sim, "Willys", sim::Vec3{x, (h ? *h : 0.0f) + 1.0f, z},
                                        sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
      EXPECT_TRUE(made);
    }
  }
  for (uint64_t r = 0; r < g.sim.players.size(); ++r) {
    sim::Player& p = g.sim.players[sim::PlayerRow(r)];
    if (p.is_bot) p.kit = players::clamp_kit(g.sim, p.team, (r / 2) % 4);
  }
  return g;
}

bool is_truck(const sim::ControlObject& o) { return o.template_name == "Supply_Truck"; }

struct Seen {
  bool near_flag = false;
  bool truck_repaired = false;
  std::string vehicles;  // templates driven
};

Seen run(LifeGame& g, double seconds) {
  Seen seen;
  std::map<uint64_t, bool> damaged;  // trucks put at half their hit points
  for (uint64_t t = 0; t < static_cast<uint64_t>(seconds * TICKS_PER_S); ++t) {
    sim::tick(g.sim, false);
    for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
      sim::ControlObject& o = g.sim.control_objects[sim::ObjectRow(r)];
      if (o.removed || !o.armour || !is_truck(o)) continue;
      if (!damaged.contains(r)) {
        damaged[r] = true;
        o.armour->hit_points = 0.5f * o.armour->max_hit_points;
      } else if (o.armour->hit_points > 0.97f * o.armour->max_hit_points) {
        seen.truck_repaired = true;
      }
    }
    // Wounds, as a fight leaves them: every bot soldier at half its hit points once a minute.
    if (t % (60 * TICKS_PER_S) == 20 * TICKS_PER_S) {
      for (const sim::Player& p : g.sim.players) {
        if (!p.is_bot || !p.soldier || !g.sim.control_objects.contains(*p.soldier)) continue;
        sim::ControlObject& s = g.sim.control_objects[*p.soldier];
        if (!s.removed && s.armour && s.armour->hit_points > 0.6f * s.armour->max_hit_points) {
          s.armour->hit_points = 0.5f * s.armour->max_hit_points;
        }
      }
    }
    for (const sim::Player& p : g.sim.players) {
      if (!p.is_bot || !p.soldier || !g.sim.control_objects.contains(*p.soldier)) continue;
      const sim::ControlObject& s = g.sim.control_objects[*p.soldier];
      if (s.removed || !s.in_vehicle || s.seat != 0) continue;
      const sim::ControlObject& v = g.sim.control_objects[*s.in_vehicle];
      const std::string name(std::string_view(v.template_name));
      if (seen.vehicles.find(name) == std::string::npos) seen.vehicles += name + " ";
      for (const sim::ControlPointState& c : g.sim.conquest->control_points) {
        if (c.team != sim::Side::None) continue;  // the bases' flags are where the vehicles start
        const float d = std::hypot(v.mover.body.position.x - c.position.x, v.mover.body.position.z - c.position.z);
        seen.near_flag = seen.near_flag || d < 25.0f;
      }
    }
  }
  return seen;
}

TEST(VehicleGame, BotsDriveToAFlagRepairATruckHealAndMineInTenMinutes) {
  LifeGame g = life_game(16);
  const Seen seen = run(g, 600);
  std::string phases;
  for (const std::string& p : g.plan->phases) phases += p + ", ";
  std::fprintf(stderr, "phases seen: %s\nvehicles driven: %s\nmines laid %llu, heal presses %llu, repair presses %llu, "
                       "nearest way point to a mine %.1f m\n",
               phases.c_str(), seen.vehicles.c_str(), static_cast<unsigned long long>(g.plan->mines_laid),
               static_cast<unsigned long long>(g.plan->heal_ticks),
               static_cast<unsigned long long>(g.plan->repair_ticks), g.plan->nearest_way_mine_m);
  for (const auto& [row, what] : g.plan->last) std::fprintf(stderr, "  bot %llu: %s\n", (unsigned long long)row, what.c_str());
  EXPECT_TRUE(g.plan->phases.contains("boarding"));
  EXPECT_TRUE(g.plan->phases.contains("driving"));
  EXPECT_TRUE(seen.near_flag) << "a bot drives within 25 m of the village or the island";
  EXPECT_GT(g.plan->repair_ticks, 0u) << "an engineer presses its repair pack on a damaged vehicle";
  EXPECT_GT(g.plan->heal_ticks, 0u) << "a medic presses its medical pack";
  EXPECT_TRUE(g.plan->phases.contains("sapper LayMines")) << "a sapper sets out to mine";
  EXPECT_GE(g.plan->nearest_way_mine_m, 10.0f) << "the drivers' ways keep off their side's mines";
  std::fprintf(stderr, "a half-health truck repaired above 0.97: %s\n", seen.truck_repaired ? "yes" : "no");
}

TEST(VehicleGame, TwoRunsGiveTheSameGame) {
  std::vector<std::vector<float>> runs;
  for (int k = 0; k < 2; ++k) {
    LifeGame g = life_game(16);
    g.plan->watch = false;
    run(g, 90);
    std::vector<float> state;
    for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
      const sim::ControlObject& o = g.sim.control_objects[sim::ObjectRow(r)];
      state.insert(state.end(), {o.mover.body.position.x, o.mover.body.position.y, o.mover.body.position.z,
                                 o.armour ? o.armour->hit_points : -1.0f, o.removed ? 1.0f : 0.0f});
    }
    runs.push_back(std::move(state));
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  EXPECT_EQ(0, std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)));
}

}  // namespace

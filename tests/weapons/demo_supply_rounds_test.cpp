// Ten minutes of each mode of the demo game through the tick: two scripted players, one a side, keep destroying
// the vehicles that stand about (their spawners remove the wrecks and make new ones) and walk their wounded
// soldiers and damaged vehicles to their base's boxes and supply truck, which heal, re-arm and repair them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_supplies.h"
#include "sim/firearms/weapon_state.h"
#include "support/demo_game_suite.h"
#include "weapons/damage.h"

namespace sim {
namespace {

using testing::DemoGameSuite;

constexpr int TICKS_PER_S = 30;
constexpr int ROUND_TICKS = 10 * 60 * TICKS_PER_S;

class DemoSupplyRounds : public DemoGameSuite {
 protected:
  // The depot of the template `name` nearest to `at`.
  static std::optional<size_t> depot_near(const Sim& sim, std::string_view name, Vec3 at) {
    std::optional<size_t> best;
    float best_d2 = 0;
    for (size_t i = 0; i < sim.supply_depots.size(); ++i) {
      const SupplyDepot& d = sim.supply_depots[i];
      if (d.settings->name != name) continue;
      const Vec3 delta = d.world_position - at;
      const float d2 = base::dot(delta, delta);
      if (!best || d2 < best_d2) {
        best = i;
        best_d2 = d2;
      }
    }
    return best;
  }

  // A vehicle of the side that stands about: live, armoured, not a soldier, not seated.
  // With `only`, one of those templates.
  static std::optional<ObjectRow> live_vehicle(const Sim& sim, std::string_view not_named,
                                               std::vector<std::string_view> only = {}) {
    for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
      const ControlObject& o = sim.control_objects[ObjectRow(r)];
      if (o.removed || o.soldier_anim || o.in_vehicle || !o.armour || o.armour->destroyed) continue;
      if (o.template_name == not_named || o.template_name == gamemaker::DEMO_CARRIER) continue;
      if (!only.empty() && std::find(only.begin(), only.end(), o.template_name) == only.end()) continue;
      return ObjectRow(r);
    }
    return std::nullopt;
  }
};

TEST_F(DemoSupplyRounds, TenMinutesOfEachModeDestroyAndRespawnVehiclesWhileTheDepotsServe) {
  for (const char* mode : {"conquest", "tdm", "ctf", "objectivemode"}) {
    SCOPED_TRACE(mode);
    auto level = load(mode);
    ASSERT_TRUE(level);
    Sim sim = Sim::create(*level, 1.0 / 30);
    sim.round_running = true;
    start_round(sim);
    std::array<PlayerRow, 2> players{players::add_player(sim, Side::One, false),
                                     players::add_player(sim, Side::Two, false)};
    uint64_t destroyed = 0;
    std::array<float, 2> wounded_at{};
    // Where the ground would hold the trucks and the vehicle parked for repair.
    std::vector<std::pair<ObjectRow, Vec3>> held;
    for (int t = 1; t <= ROUND_TICKS; ++t) {
      // Every 20 s the side-1 player destroys a vehicle standing about (the trucks he needs are spared).
      if (t % (20 * TICKS_PER_S) == 0 && sim.round_over == RoundOver::Running) {
        const Player& shooter = sim.players[players[0]];
        if (auto v = live_vehicle(sim, gamemaker::DEMO_SUPPLY_TRUCK)) {
          if (shooter.in_play) sim.damage_source = shooter.soldier;
          damage::damage_soldier(sim, *v, 1e10f, damage::CAUSE_PROJECTILE);
          sim.damage_source.reset();
          destroyed += 1;
        }
      }
      // Every 15 s each player's soldier is wounded and then stands at his base's medic and ammunition boxes for
      // 2 s, where the soldiers and vehicles have no ground yet to stand on.
      for (size_t side = 0; side < 2; ++side) {
        const Player& p = sim.players[players[side]];
        if (!p.in_play || !p.soldier || sim.round_over != RoundOver::Running) continue;
        ControlObject& s = sim.control_objects[*p.soldier];
        if (s.removed || !s.armour || s.armour->destroyed) continue;
        const auto& site = gamemaker::DEMO_SUPPLY_SITES[side];
        const Vec3 base{static_cast<float>(site.x_m), 0, static_cast<float>(site.z_m)};
        if (t % (15 * TICKS_PER_S) == 0) {
          damage::damage_soldier(sim, *p.soldier, 30, damage::CAUSE_PROJECTILE);
          wounded_at[side] = static_cast<float>(sim.time);
          // He has shot his spare magazines empty.
          SoldierAnim& anim = *sim.control_objects[*p.soldier].soldier_anim;
          firearms::WeaponState* weapon =
              anim.active_weapon ? &*anim.active_weapon
                                 : (anim.carried_weapons.empty() ? nullptr : &anim.carried_weapons.front());
          if (weapon && weapon->magazines.size() > 1) std::fill(weapon->magazines.begin() + 1, weapon->magazines.end(), 0);
        }
        if (sim.time - wounded_at[side] < 2.0) {
          const auto medic = depot_near(sim, "Medic_Box_Depot", base);
          const auto ammo = depot_near(sim, "Ammo_Box_Depot", base);
          if (medic && ammo) {
            // Between the two boxes, within 3 m of both.
            const Vec3 between = (sim.supply_depots[*medic].world_position + sim.supply_depots[*ammo].world_position) * 0.5f;
            sim.control_objects[*p.soldier].mover.body.position = between;
            sim.control_objects[*p.soldier].mover.body.velocity = {};
          }
        }
      }
      // Every 25 s an armoured vehicle is damaged and parked beside a supply truck.
      if (t % (25 * TICKS_PER_S) == 0) {
        for (size_t i = 0; i < sim.supply_depots.size(); ++i) {
          const SupplyDepot& truck_depot = sim.supply_depots[i];
          if (truck_depot.settings->name != "Supply_Truck_Depot" || !truck_depot.carrier) continue;
          const ObjectRow truck = std::get<ObjectRow>(*truck_depot.carrier);
          if (sim.control_objects[truck].removed) continue;
          if (auto v = live_vehicle(sim, gamemaker::DEMO_SUPPLY_TRUCK, {"Willys", "PanzerIV", "PTBoat", "Spitfire"})) {
            damage::damage_soldier(sim, *v, 15, damage::CAUSE_PROJECTILE);
            sim.control_objects[*v].team = sim.control_objects[truck].team;
            held.clear();
            held.emplace_back(truck, sim.control_objects[truck].mover.body.position);
            held.emplace_back(*v, truck_depot.world_position + Vec3{2, 0, 0});
          }
          break;
        }
      }
      for (const auto& [row, at] : held) {
        sim.control_objects[row].mover.body.position = at;
        sim.control_objects[row].mover.body.velocity = {};
      }
      tick(sim);
    }
    size_t heals = 0, rearms = 0, repairs = 0;
    for (const SupplyEvent& e : sim.supply_log) {
      heals += e.kind == SupplyEventKind::Heal ? 1 : 0;
      rearms += e.kind == SupplyEventKind::Rearm ? 1 : 0;
      repairs += e.kind == SupplyEventKind::Repair ? 1 : 0;
    }
    EXPECT_GT(destroyed, 10u);
    EXPECT_GT(sim.respawn_log.size(), 5u) << "the spawners replaced what was destroyed";
    EXPECT_GT(repairs, 0u);
    // Only the conquest scripts give the sides spawn points, so only there do the players have soldiers.
    if (std::string_view(mode) == "conquest") {
      EXPECT_GT(heals, 10u);
      EXPECT_GT(rearms, 0u);
    }
    for (const ControlObject& o : sim.control_objects) {
      const Vec3 p = o.mover.body.position;
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << o.template_name;
    }
    std::cerr << mode << ": destroyed " << destroyed << ", respawned " << sim.respawn_log.size() << ", heals "
              << heals << ", re-arms " << rearms << ", repairs " << repairs << ", rounds " << sim.rounds_played
              << "\n";
  }
}

}  // namespace
}  // namespace sim

// Team members fly the demo's fighter through the server's game and fight in the air: a member at the controls of
// the fighter takes a dogfight lock on an aircraft of the other side, flown by the other side. Watched as the game
// runs, with the lock read from the member's pilot state.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "bots/individual/life.h"
#include "bots/individual/pilot/pilot.h"
#include "gamemaker/demo_vehicles.h"
#include "moves_game.h"
#include "physics/craft_drive.h"

namespace {

using moves_test::team_game;

constexpr uint64_t FIFTEEN_MINUTES = 15 * 60 * 30;

// A lock a member pilot took, and what the game held of its target on that tick.
struct Taken {
  uint64_t pilot = 0;
  sim::Side side = sim::Side::None;
  uint64_t target = 0;
  sim::Side target_side = sim::Side::None;
  bool target_in_aircraft = false;     // the target sits in a plane, helicopter or airship
  bool aircraft_flown_by_enemy = false;  // whose pilot seat holds a player of the other side
  double at_s = 0;
};

class LockWatch {
 public:
  explicit LockWatch(sim::Sim& s) : s_(s) {}

  // The locks member pilots of fighters took on this tick.
  void note(std::vector<Taken>& out) {
    for (uint64_t r = 0; r < s_.players.size(); ++r) {
      const sim::Player& p = s_.players[sim::PlayerRow(r)];
      const std::optional<sim::ObjectRow> craft = pilot_seat_of(r);
      if (!craft || s_.control_objects[*craft].template_name != gamemaker::DEMO_PLANE) {
        since_.erase(r);
        continue;
      }
      const auto it = s_.controllers.find(sim::PlayerRow(r));
      auto* member = it == s_.controllers.end() ? nullptr : dynamic_cast<bots::TeamMember*>(it->second.get());
      if (member == nullptr || !member->life) continue;
      const pilot::AirLock& lock = member->life->pilot.lock;
      if (!lock.present) continue;
      const auto [last, fresh] = since_.try_emplace(r, lock.since);
      if (!fresh && last->second == lock.since) continue;
      last->second = lock.since;
      const uint64_t target = lock.player.value;
      Taken t{.pilot = r,
              .side = p.team,
              .target = target,
              .target_side = s_.players[lock.player].team,
              .at_s = static_cast<double>(s_.tick) * s_.dt};
      if (const std::optional<sim::ObjectRow> v = vehicle_of(target)) {
        const sim::ControlObject& o = s_.control_objects[*v];
        const craft::VehicleKind k = craft::vehicle_class(o, poses_);
        t.target_in_aircraft = k == craft::VehicleKind::Plane || k == craft::VehicleKind::Helicopter ||
                               k == craft::VehicleKind::Airship;
        if (!o.occupants.empty() && o.occupants[0]) {
          for (const sim::Player& q : s_.players) {
            t.aircraft_flown_by_enemy |= q.soldier == o.occupants[0] && q.in_play && q.team != p.team;
          }
        }
      }
      out.push_back(t);
    }
  }

 private:
  std::optional<sim::ObjectRow> vehicle_of(uint64_t player) const {
    const sim::Player& p = s_.players[sim::PlayerRow(player)];
    if (!p.in_play || !p.soldier) return std::nullopt;
    return s_.control_objects[*p.soldier].in_vehicle;
  }
  std::optional<sim::ObjectRow> pilot_seat_of(uint64_t player) const {
    const sim::Player& p = s_.players[sim::PlayerRow(player)];
    if (!p.is_bot || !p.in_play || !p.soldier) return std::nullopt;
    const sim::ControlObject& soldier = s_.control_objects[*p.soldier];
    if (!soldier.in_vehicle || soldier.seat != 0) return std::nullopt;
    return soldier.in_vehicle;
  }

  sim::Sim& s_;
  std::map<uint64_t, double> since_;  // by player: when the lock he holds was taken
  std::vector<craft::PartPose> poses_;
};

// In a game of team bots a member at the controls of a fighter meets the other side's aircraft in the air: within
// fifteen minutes he takes a dogfight lock on a player of the other side who sits in an aircraft that the other side
// flies. Every lock a fighter's member pilot takes is on a player of the other side. The fighter is side 2's plane
// (side 1's airfield gives the dive bomber, whose pilot carries bombs and takes no lock); the game is tried with 16,
// then 20 and 24 bots, for a history in which the fighter never meets an enemy aircraft.
TEST(TeamDogfight, AMemberPilotLocksOnAnEnemyAircraft) {
  for (const size_t bots : {16u, 20u, 24u}) {
    SCOPED_TRACE(bots);
    auto game = team_game(bots);
    LockWatch watch(*game);
    std::vector<Taken> taken;
    bool fought = false;
    for (uint64_t i = 0; i < FIFTEEN_MINUTES && !fought; ++i) {
      sim::tick(*game);
      const size_t before = taken.size();
      watch.note(taken);
      for (size_t k = before; k < taken.size(); ++k) {
        const Taken& t = taken[k];
        EXPECT_NE(t.target_side, t.side) << "pilot " << t.pilot << " locked on " << t.target << " at " << t.at_s;
        fought |= t.target_side != t.side && t.target_in_aircraft && t.aircraft_flown_by_enemy;
      }
    }
    if (fought) return;
  }
  ADD_FAILURE() << "no member pilot locked on an enemy aircraft";
}

}  // namespace

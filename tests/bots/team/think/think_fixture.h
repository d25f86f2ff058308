// Builders for team think's tests: mates on foot or seated, flags, vehicles, a side's Team as the factory makes
// it, and a world view over flat dry ground whose connectivity answer the test chooses.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bots/team/team.h"
#include "bots/team/team_think.h"

namespace think_test {

using bots::FlagInfo;
using bots::Mate;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;

inline constexpr int32_t SIDE = 1;
inline constexpr int32_t ENEMY = 2;

inline Mate foot(uint64_t player, float x, float z, float y = 0) {
  return Mate{.player = player, .position = {x, y, z}};
}
inline Mate seated(uint64_t player, uint64_t vehicle, float x, float z) {
  return Mate{.in_vehicle = 1, .vehicle = vehicle, .player = player, .position = {x, 0, z}};
}
inline FlagInfo flag_at(float x, float z, int32_t owner = 0, uint8_t reachable = 1, float radius = 10) {
  return FlagInfo{.position = {x, 0, z}, .owner = owner, .radius = radius, .in_play = 1, .reachable = reachable};
}
inline VehicleRecord vehicle(uint64_t row, VehicleKind kind, float x, float z, std::vector<uint64_t> open = {0, 1, 2, 3},
                             float health = 1.0f, float y = 0) {
  const uint64_t seats = open.size();
  return VehicleRecord{.open_seats = std::move(open), .row = row, .seats = seats, .seat_count = 4,
                       .position = {x, y, z}, .health = health, .size = 4, .kind = kind};
}

inline bots::Team new_side() {
  bots::Team team = team::new_team(bots::fixed_team_switches());
  return team;
}

// Flat ground at height 0, water at -10, open sky, no ways; the connectivity answer is the test's.
class FlatWorld final : public bots::WorldView {
 public:
  explicit FlatWorld(bots::Connected answer = bots::Connected::Yes) : answer_(answer) {}
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return answer_; }
  bool crosses_water(Vec3, Vec3) const override { return false; }
  float ground(float, float) const override { return 0; }
  float water_level() const override { return -10; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return std::nullopt; }
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }

 private:
  bots::Connected answer_;
};

}  // namespace think_test

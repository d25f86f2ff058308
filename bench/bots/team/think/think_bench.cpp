// Microseconds per team think of one side of 16 or 64 mates over 3 or 12 flags (the side settled by a few thinks
// first), and per split of the same side's squads. Flat ground, every place connected.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bots/team/split.h"
#include "bots/team/team.h"
#include "bots/team/team_think.h"

namespace {

using bots::Vec3;

// Each query returns at once without searching anything, so the benchmarks time the planning
// itself and not navigation. The water lies 10 m below the ground, in keeping with no path
// crossing it.
class FlatWorld final : public bots::WorldView {
 public:
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return bots::Connected::Yes; }
  bool crosses_water(Vec3, Vec3) const override { return false; }
  float ground(float, float) const override { return 0; }
  float water_level() const override { return -10; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3 a, Vec3 b, float) const override {
    // The sum of the distances along x and z, not the straight line: 300 m by 400 m costs 700. It
    // always gives a value, so no place counts as unroutable.
    return std::abs(a.x - b.x) + std::abs(a.z - b.z);
  }
  // Replaces whatever the caller's list held with the destination alone.
  void route(Vec3, Vec3 b, float, float, std::vector<Vec3>& way) const override { way.assign(1, b); }
};

// A side spread over a 1 km square with flags in a row, a third of them its own, and a few vehicles.
bots::ThinkInput side_input(uint64_t mates, uint64_t flags) {
  bots::ThinkInput input{.team = 1};
  for (uint64_t f = 0; f < flags; ++f)
    input.flags.push_back({.position = {static_cast<float>(f) * 150.0f, 0, 500}, .owner = f % 3 == 0 ? 1 : 2,
                           .radius = 12, .in_play = 1, .reachable = 1});
  // Multiplying by 37 and 71 and wrapping at 1000 scatters the mates the same way on every run:
  // mate 30 stands at x 110, z 130. A mate's player number equals its index, which BM_Split relies
  // on.
  for (uint64_t p = 0; p < mates; ++p)
    input.mates.push_back({.player = p, .position = {static_cast<float>((p * 37) % 1000), 0,
                                                     static_cast<float>((p * 71) % 1000)}});
  // Six vehicles with four open seats each, 160 m apart along z = 40; the last one, row 105, is
  // the plane.
  for (uint64_t v = 0; v < 6; ++v)
    input.vehicles.push_back({.open_seats = {0, 1, 2, 3}, .row = 100 + v, .seats = 4, .seat_count = 4,
                              .position = {static_cast<float>(v) * 160.0f, 0, 40}, .health = 1, .size = 4,
                              .kind = v == 5 ? bots::VehicleKind::Plane : bots::VehicleKind::Car});
  return input;
}

// Thinks at 0, 4, 8 and 12 s so that the team has squads and goals before timing starts. The input
// needs at least one flag, because the contact is placed on the first.
bots::Team settled_side(const bots::ThinkInput& input, const FlatWorld& world) {
  bots::Team team = team::new_team(bots::fixed_team_switches());
  for (const bots::Mate& m : input.mates) team.kits[m.player] = m.player % 5;
  team.contacts = {bots::Contact{.time = 0, .id = 900, .position = input.flags.front().position}};
  for (int n = 0; n < 4; ++n) think::team_think(team, 4.0 * n, input, world, false);
  return team;
}

void BM_TeamThink(benchmark::State& state) {
  const FlatWorld world;
  const bots::ThinkInput input = side_input(static_cast<uint64_t>(state.range(0)), static_cast<uint64_t>(state.range(1)));
  bots::Team team = settled_side(input, world);
  // Continues the 4 s rhythm of the settling thinks, whose last was at 12 s. The team is kept
  // between iterations, so its clock has to keep moving forward.
  double now = 16;
  for (auto _ : state) {
    think::team_think(team, now, input, world, false);
    now += 4;
  }
}
// Runs each pairing of 16 or 64 mates with 3 or 12 flags, four runs in all; the first argument is
// the mates, the second the flags.
BENCHMARK(BM_TeamThink)->ArgsProduct({{16, 64}, {3, 12}})->Unit(benchmark::kMicrosecond);

void BM_Split(benchmark::State& state) {
  const FlatWorld world;
  const bots::ThinkInput input = side_input(static_cast<uint64_t>(state.range(0)), static_cast<uint64_t>(state.range(1)));
  bots::Team team = settled_side(input, world);
  // The units are built once, outside the timed loop, from the squads that the settling thinks
  // formed.
  std::vector<split::SplitUnit> units;
  for (const bots::Squad& squad : team.squads) {
    // Carries over the flag of the squad's current goal, so the split starts from standing orders
    // and not from a blank side.
    split::SplitUnit unit{.prev_flag = bots::goal_flag(squad.goal)};
    for (const bots::Mate& m : input.mates)
      if (m.player == squad.leader) unit.positions.push_back(m.position);
    // The leader is looked up by player number, but members index the mates directly, which holds
    // only while player p is at index p.
    for (uint64_t member : squad.members) unit.positions.push_back(input.mates[member].position);
    units.push_back(std::move(unit));
  }
  // Scratch and result live outside the loop, so their storage can be reused from split to split.
  split::SplitScratch scratch;
  std::vector<split::Assignment> out;
  for (auto _ : state) {
    // Unlike the think benchmark, the time stays at 16 and the result is not fed back, so each
    // iteration gets the same input.
    split::split_team({.now = 16, .flags = input.flags, .vehicles = input.vehicles, .team = 1,
                       .contacts = team.contacts, .lost = team.flag_lost_at, .units = units,
                       .params = &team.params},
                      scratch, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Split)->ArgsProduct({{16, 64}, {3, 12}})->Unit(benchmark::kMicrosecond);

}  // namespace

// The side's record: its construction, the squad shape with its named overrides, the counted lock, and the
// leaders' failed walks.
#include "bots/team/team.h"

#include <algorithm>

namespace bots {

TeamSwitches fixed_team_switches() {
  TeamSwitches switches{};
  for (size_t i = 0; i < 8; ++i) switches[i] = true;
  return switches;
}

SharedTeam::Lock::Lock(SharedTeam& shared) : shared_(shared), guard_(shared.mutex_) {
  ++shared_.takes_;
  shared_.held_ = true;
}

SharedTeam::Lock::~Lock() { shared_.held_ = false; }

}  // namespace bots

namespace team {
namespace {

// A float to an unsigned count, saturating: negative or NaN 0, 2^64 and more the largest count.
uint64_t saturate(float v) {
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551616.0f) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

}  // namespace

bots::Team new_team(const bots::TeamSwitches& switches) { return bots::Team{.team_switches = switches}; }

void set_shape(bots::Team& team, const bots::SquadShape& shape) {
  team.shape = shape;
  for (const auto& [name, value] : team.shape_overrides) {
    if (name == "size") {
      team.shape.size = std::max<uint64_t>(saturate(value), 1);
    } else if (name == "targets") {
      team.shape.targets = saturate(value);
    } else if (name == "vehicle_if_far") {
      team.shape.vehicle_if_far = value;
    } else if (name == "vehicle_near") {
      team.shape.vehicle_near = value;
    } else if (name == "guard") {
      team.shape.guard = value != 0;  // NaN is not 0
    }
  }
}

void note_foot_failure(bots::Team& team, uint64_t leader, double t) {
  for (std::pair<uint64_t, double>& f : team.foot_failures) {
    if (f.first == leader) {
      f.second = t;
      return;
    }
  }
  team.foot_failures.emplace_back(leader, t);
}

std::optional<double> foot_failure(const bots::Team& team, uint64_t leader) {
  for (const std::pair<uint64_t, double>& f : team.foot_failures)
    if (f.first == leader) return f.second;
  return std::nullopt;
}

}  // namespace team

// The regroup passes' selections over the side's players, flags, reports and maps: linear scans of short lists.
#include "bots/plans/parked.h"

#include "bots/plans/think_lists.h"

namespace parked {

// Picks players, flag positions, reports and marks by linear scan into lists the caller keeps, and
// prunes rallies in place. The fills clear their list first, except append_present, which adds to
// it so that one list can gather several squads. An output list must therefore not be the one
// being read.
void append_present(std::optional<uint64_t> first, std::span<const uint64_t> ids, std::span<const Mate> mates,
                    std::vector<uint64_t>& out) {
  if (first && squad::present(mates, *first)) out.push_back(*first);
  for (uint64_t id : ids)
    if (squad::present(mates, id)) out.push_back(id);
}

void mates_of(std::optional<uint64_t> first, std::span<const uint64_t> ids, uint64_t x, std::vector<uint64_t>& out) {
  out.clear();
  if (first && *first != x) out.push_back(*first);
  for (uint64_t id : ids)
    if (id != x) out.push_back(id);
}

void own_flag_points(std::span<const bots::FlagInfo> goals, int32_t side, std::vector<Vec3>& out) {
  out.clear();
  for (const bots::FlagInfo& goal : goals)
    if (goal.owner == side) out.push_back(goal.position);
}

// Both limits are strict: at now = 100 a report from 90 is out, while one from 90.5 counts if it
// is near enough.
void reports_near(std::span<const bots::Contact> reports, double now, Vec3 point, std::vector<Vec3>& out) {
  out.clear();
  for (const bots::Contact& report : reports)
    if (now - report.time < REPORT_NEAR_S && split::ground_distance(report.position, point) < REPORT_NEAR_M)
      out.push_back(report.position);
}

void recent_marks(const std::map<uint64_t, double>& marks, double now,
                  std::vector<std::pair<uint64_t, double>>& out) {
  out.clear();
  for (const auto& [key, time] : marks)
    if (now - time < MARK_S) out.emplace_back(key, time);
}

size_t prune_rallies(Rallies& rallies, std::span<const bots::FlagInfo> goals, int32_t side, double now,
                     double rally_released_s) {
  return std::erase_if(rallies, [&](const auto& entry) {
    // The bounds test must come first, as it guards the index after it: with three goals, key 3 is
    // erased unread.
    if (entry.first >= goals.size() || goals[entry.first].owner == side) return true;
    const std::optional<double>& released = entry.second.released;
    // A rally not yet released stays. With a limit of 60, one released at 100 is kept at 159 and
    // erased at 160; the negated comparison also erases on NaN.
    return released && !(now - *released < rally_released_s);
  });
}

}  // namespace parked

namespace think {

void holders(const std::map<uint64_t, uint64_t>& goal_of, uint64_t f, std::vector<uint64_t>& out) {
  out.clear();
  for (const auto& [member, goal] : goal_of)
    if (goal == f) out.push_back(member);
}

// Walking the positions leaves out a member who has goal f but no position.
void holders_at(const std::map<uint64_t, Vec3>& position_of, const std::map<uint64_t, uint64_t>& goal_of,
                uint64_t f, std::vector<HolderAt>& out) {
  out.clear();
  for (const auto& [member, position] : position_of) {
    const auto goal = goal_of.find(member);
    if (goal == goal_of.end() || goal->second != f) continue;
    out.push_back({.player = member, .x = whole_metres(position.x), .z = whole_metres(position.z)});
  }
}

}  // namespace think

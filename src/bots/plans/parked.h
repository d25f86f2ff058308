// The regroup passes' selections, which park the squads heading for a flag short of it and let them go in
// together: the squads for a flag, the leaders coming, who is present and on foot, each member's assembly point,
// own flags and reports near a point, recent marks, a member's mates, the rallies' pruning and the trace lists.
// A squad is anything with a `leader`, `members` and a `bots::Goal` `goal`; squad indices are valid by
// construction. Every list keeps the order of its input and fills a caller-kept list (cleared first).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bots/plans/order_kinds.h"
#include "bots/plans/records.h"
#include "bots/plans/split_keys.h"
#include "bots/plans/squad_plans.h"

namespace parked {

using bots::Mate;
using bots::Vec3;

inline constexpr double REPORT_NEAR_S = 10.0;  // a report round a point counts this long
inline constexpr float REPORT_NEAR_M = 80.0f;  // ... when nearer than this
inline constexpr double MARK_S = 300.0;        // a mark counts this long

// The regroup state of one flag.
struct Rally {
  std::optional<double> released;      // when the squads were let go in [s]; none before
  std::map<uint64_t, Vec3> points;     // squad leader -> that squad's assembly point
};

using Rallies = std::map<uint64_t, Rally>;  // goal index -> rally

// The squads of [first, end) whose goal is flag f.
template <class Squad>
void squads_for_flag(std::span<const Squad> squads, uint64_t first, uint64_t end, uint64_t flag,
                     std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t s = first; s < end && s < squads.size(); ++s)
    if (bots::goal_flag(squads[s].goal) == flag) out.push_back(s);
}

// The listed squads whose leader has a point and is on foot.
template <class Squad>
void rallying_squads(std::span<const Squad> squads, std::span<const uint64_t> listed,
                     const std::map<uint64_t, Vec3>& points, std::span<const Mate> mates,
                     std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t s : listed)
    if (points.contains(squads[s].leader) && squad::on_foot(mates, squads[s].leader)) out.push_back(s);
}

// The present ids: the first (when given and present), then the list's, in order, duplicates kept. Appends.
void append_present(std::optional<uint64_t> first, std::span<const uint64_t> ids, std::span<const Mate> mates,
                    std::vector<uint64_t>& out);
inline void present_ids(std::optional<uint64_t> first, std::span<const uint64_t> ids, std::span<const Mate> mates,
                        std::vector<uint64_t>& out) {
  out.clear();
  append_present(first, ids, mates, out);
}
// All ids but x: the first (when given and not x), then the list's, in order, duplicates kept.
void mates_of(std::optional<uint64_t> first, std::span<const uint64_t> ids, uint64_t x, std::vector<uint64_t>& out);

// For each listed squad whose leader is on foot, its present people (leader first), one list after another.
template <class Squad>
void present_members(std::span<const Squad> squads, std::span<const uint64_t> listed, std::span<const Mate> mates,
                     std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t s : listed)
    if (squad::on_foot(mates, squads[s].leader)) append_present(squads[s].leader, squads[s].members, mates, out);
}

// For each listed squad (from `rallying_squads` over the same points) and each of its present people: the person
// with his squad's point.
template <class Squad>
void members_with_points(std::span<const Squad> squads, std::span<const uint64_t> listed,
                         const std::map<uint64_t, Vec3>& points, std::span<const Mate> mates,
                         std::vector<std::pair<uint64_t, Vec3>>& out) {
  out.clear();
  for (uint64_t s : listed) {
    const auto point = points.find(squads[s].leader);
    if (point == points.end()) continue;
    const auto person = [&](uint64_t id) {
      if (squad::present(mates, id)) out.emplace_back(id, point->second);
    };
    person(squads[s].leader);
    for (uint64_t id : squads[s].members) person(id);
  }
}

// The positions of the listed squads' leaders on foot whose distance d to the flag lies in
// [rally_m + rally_near_m, rally_start_m); a NaN distance is in no range.
template <class Squad>
void approaching_leaders(std::span<const Squad> squads, std::span<const uint64_t> listed,
                         std::span<const Mate> mates, Vec3 flag, float rally_m, float rally_near_m,
                         float rally_start_m, std::vector<Vec3>& out) {
  out.clear();
  for (uint64_t s : listed) {
    const Mate* leader = squad::present(mates, squads[s].leader);
    if (!leader || squad::seated(*leader)) continue;
    const float d = split::ground_distance(leader->position, flag);
    if (d >= rally_m + rally_near_m && d < rally_start_m) out.push_back(leader->position);
  }
}

// The positions of the goals the side owns, in goal order.
void own_flag_points(std::span<const bots::FlagInfo> goals, int32_t side, std::vector<Vec3>& out);
// The positions of the reports less than 10 s old and nearer than 80 m to the point.
void reports_near(std::span<const bots::Contact> reports, double now, Vec3 point, std::vector<Vec3>& out);
// The (key, time) entries less than 300 s old, in key order.
void recent_marks(const std::map<uint64_t, double>& marks, double now, std::vector<std::pair<uint64_t, double>>& out);

// Erases the rallies of goals past the list, of goals the side owns, and those released `rally_released_s` ago or
// longer (a NaN difference too); answers how many went.
size_t prune_rallies(Rallies& rallies, std::span<const bots::FlagInfo> goals, int32_t side, double now,
                     double rally_released_s);

}  // namespace parked

namespace think {

using bots::Vec3;

// A member of the regroup-way trace: his id and whole-metre x and z.
struct HolderAt {
  uint64_t player = 0;
  int32_t x = 0;
  int32_t z = 0;

  bool operator==(const HolderAt&) const = default;
};

// The members mapped to goal f, in id order.
void holders(const std::map<uint64_t, uint64_t>& goal_of, uint64_t f, std::vector<uint64_t>& out);
// For each member of the position map (id order) mapped to goal f: his id and position in whole metres.
void holders_at(const std::map<uint64_t, Vec3>& position_of, const std::map<uint64_t, uint64_t>& goal_of,
                uint64_t f, std::vector<HolderAt>& out);

}  // namespace think

// Squad formation: leaders replaced first, then the free members placed one by one in ascending player id. Every
// nearest choice compares horizontal distances under the total order of floats (NaN last), the lower player id on
// equal distances; lists are a few dozen entries, so every lookup is a linear scan.
#include "bots/team/squads.h"

#include <algorithm>

#include "base/list_room.h"
#include "bots/plans/split_keys.h"

namespace squads {

namespace {

using bots::Squad;
using bots::Vec3;
using squad::present;

// (distance key, player id): smaller is nearer.
struct Near {
  int32_t key = 0;
  uint64_t player = 0;

  auto operator<=>(const Near&) const = default;
};

Near near_of(Vec3 a, Vec3 b, uint64_t player) { return Near{split::total_key(split::ground_distance(a, b)), player}; }

std::optional<Vec3> reference_point(const Squad& squad, const think::ThinkView& input) {
  if (squad.goal.tag == bots::GoalTag::Point) return Vec3{squad.goal.x, 0, squad.goal.z};
  if (squad.goal.flag < input.flags.size()) return input.flags[squad.goal.flag].position;
  return std::nullopt;
}

void replace_leader(Squad& squad, const think::ThinkView& input) {
  if (present(input.mates, squad.leader)) return;
  const std::optional<Vec3> at = reference_point(squad, input);
  size_t chosen = squad.members.size();
  Near best{};
  for (size_t m = 0; m < squad.members.size(); ++m) {
    const bots::Mate* mate = present(input.mates, squad.members[m]);
    if (!mate) continue;
    const Near near = at ? near_of(mate->position, *at, mate->player) : Near{0, mate->player};
    if (chosen == squad.members.size() || near < best) {
      chosen = m;
      best = near;
    }
  }
  if (chosen == squad.members.size()) return;
  const uint64_t old_leader = squad.leader;
  squad.leader = squad.members[chosen];
  squad.members.erase(squad.members.begin() + static_cast<std::ptrdiff_t>(chosen));
  squad.members.push_back(old_leader);
  squad.vehicle.reset();
  squad.rides.clear();
  // The trip was planned from where the old leader stood. A new leader on foot plans his own from where he stands:
  // one who took over a squad whose leader had flown a helicopter to an island and fallen there was sent from his
  // base, across the sea, to drive it. A new leader in a vehicle rides on with the trip his squad is on.
  if (!present(input.mates, squad.leader)->in_vehicle) squad.trip.reset();
}

void collect_taken(const std::vector<Squad>& squads, std::vector<uint64_t>& taken) {
  taken.clear();
  size_t people = 0;
  for (const Squad& squad : squads) people += 1 + squad.members.size();
  base::ensure_room(taken, people);  // with room to spare: a player who joins a squad seldom grows it
  for (const Squad& squad : squads) {
    taken.push_back(squad.leader);
    taken.insert(taken.end(), squad.members.begin(), squad.members.end());
  }
  std::sort(taken.begin(), taken.end());
}

// The squad with room whose present leader is nearest F, under 160 m; squads.size() for none.
size_t squad_to_join(const std::vector<Squad>& squads, const think::ThinkView& input, const FreeMate& f,
                     uint64_t size) {
  size_t chosen = squads.size();
  Near best{};
  for (size_t s = 0; s < squads.size(); ++s) {
    if (!(squads[s].members.size() + 1 < size)) continue;
    const bots::Mate* leader = present(input.mates, squads[s].leader);
    if (!leader || !(split::ground_distance(leader->position, f.position) < JOIN_M)) continue;
    const Near near = near_of(leader->position, f.position, leader->player);
    if (chosen == squads.size() || near < best) {
      chosen = s;
      best = near;
    }
  }
  return chosen;
}

void found_squad(std::vector<Squad>& squads, const FreeMate& f, uint64_t size, std::vector<FreeMate>& free) {
  std::stable_sort(free.begin(), free.end(), [&](const FreeMate& a, const FreeMate& b) {
    return near_of(a.position, f.position, a.player) < near_of(b.position, f.position, b.player);
  });
  Squad squad{.leader = f.player, .goal = bots::point_goal(f.position.x, f.position.z)};
  squad.members.reserve(size);  // room for a full squad: a mate who joins later takes no allocation
  squad.rides.reserve(size);    // and for its rides: each has a member of the squad at the wheel
  size_t gathered = 0;
  while (squad.members.size() + 1 < size && gathered < free.size() &&
         split::ground_distance(free[gathered].position, f.position) < GATHER_M) {
    squad.members.push_back(free[gathered].player);
    ++gathered;
  }
  free.erase(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(gathered));
  std::stable_sort(free.begin(), free.end(), [](const FreeMate& a, const FreeMate& b) { return a.player < b.player; });
  squads.push_back(std::move(squad));
}

}  // namespace

void free_mates(std::span<const bots::Mate> mates, std::span<const uint64_t> taken, std::vector<FreeMate>& out) {
  out.clear();
  for (const bots::Mate& mate : mates) {
    if (std::binary_search(taken.begin(), taken.end(), mate.player)) continue;
    const bool listed = std::any_of(out.begin(), out.end(), [&](const FreeMate& f) { return f.player == mate.player; });
    if (!listed) out.push_back({.player = mate.player, .position = mate.position});
  }
}

void regroup(std::vector<Squad>& squads, const think::ThinkView& input, uint64_t size, RegroupScratch& scratch) {
  for (Squad& squad : squads) replace_leader(squad, input);
  scratch.free.reserve(input.mates.size());
  collect_taken(squads, scratch.taken);
  free_mates(input.mates, scratch.taken, scratch.free);
  std::vector<FreeMate>& free = scratch.free;
  while (!free.empty()) {
    const FreeMate f = free.front();
    free.erase(free.begin());
    const size_t join = squad_to_join(squads, input, f, size);
    if (join < squads.size()) {
      squads[join].members.push_back(f.player);
      continue;
    }
    found_squad(squads, f, size, free);
  }
}

}  // namespace squads

// The watching client's tally. A control point counts as captured when its owner changes to a side (1 or 2)
// between two snapshots; the first snapshot only sets the owners it starts from.
#include "testclient/watch.h"

#include <cmath>

#include "fmt/core.h"

namespace testclient {

void watch_snapshot(Watch& watch, const replica::Replica& snapshot) {
  for (const replica::ReplicaPlayer& p : snapshot.players) {
    if (!p.soldier || *p.soldier >= snapshot.objects.size()) continue;
    const replica::ReplicaObject& o = snapshot.objects[*p.soldier];
    const auto [it, added] = watch.soldiers.try_emplace({*p.soldier, o.serial});
    WatchedSoldier& s = it->second;
    if (added) s.first = o.position;
    const sim::Vec3 d = o.position - s.first;
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > WATCH_MOVED_M) s.moved = true;
    if (o.hit_points && *o.hit_points <= 0) s.died = true;
  }
  const auto& points = snapshot.control_points;
  if (watch.seen_any) {
    for (size_t i = 0; i < points.size() && i < watch.owners.size(); ++i) {
      const uint32_t team = points[i].team;
      if (team != watch.owners[i] && (team == 1 || team == 2)) ++watch.captures;
    }
  }
  watch.owners.clear();
  for (const replica::ReplicaControlPoint& c : points) watch.owners.push_back(c.team);
  watch.tickets = snapshot.tickets;
  watch.seen_any = true;
}

std::string watch_line(const Watch& watch) {
  uint64_t moved = 0;
  uint64_t deaths = 0;
  for (const auto& [key, s] : watch.soldiers) {
    moved += s.moved ? 1 : 0;
    deaths += s.died ? 1 : 0;
  }
  return fmt::format("watch: {} soldiers seen, {} moved over 20 m, {} deaths, {} point captures, tickets {}/{}",
                     watch.soldiers.size(), moved, deaths, watch.captures, watch.tickets[0], watch.tickets[1]);
}

}  // namespace testclient

// The member tick's selections. Player and vehicle lists are a few dozen entries: linear scans throughout.
#include "bots/plans/team_lists.h"

#include <algorithm>
#include <cmath>

#include "bots/plans/split_keys.h"

namespace bots {

namespace {

// Each axis is tested separately and strictly: offsets of 0.009 m on all three still match, while
// 0.01 m or more on one does not. A NaN coordinate matches nothing.
bool same_position(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) < SAME_POSITION_M && std::fabs(a.y - b.y) < SAME_POSITION_M &&
         std::fabs(a.z - b.z) < SAME_POSITION_M;
}

}  // namespace

// Two lookups, player to kit and kit to role. A missing entry gives none, which stays distinct
// from a role byte of 0.
std::optional<uint8_t> kit_role_of(uint64_t player, const std::map<uint64_t, uint64_t>& kits,
                                   const std::map<uint64_t, uint8_t>& kit_roles) {
  const auto kit = kits.find(player);
  if (kit == kits.end()) return std::nullopt;
  const auto role = kit_roles.find(kit->second);
  if (role == kit_roles.end()) return std::nullopt;
  return role->second;
}

uint64_t vehicle_at(std::span<const VehicleRecord> vehicles, Vec3 point) {
  for (const VehicleRecord& v : vehicles)
    if (same_position(v.position, point)) return v.row;
  return NO_VEHICLE;
}

// Riders are matched by position alone, so mates and vehicles must come from the same moment; a
// vehicle that moved in between would not match. A rider without a match has his old row
// overwritten with NO_VEHICLE, while mates on foot keep whatever row they had.
void mark_known(std::span<Mate> mates, std::span<const VehicleRecord> vehicles) {
  for (Mate& mate : mates)
    if (mate.in_vehicle == 1) mate.vehicle = vehicle_at(vehicles, mate.position);
}

void collect_views(std::vector<VehicleRecord>& objects, int32_t side) {
  std::erase_if(objects, [&](const VehicleRecord& v) {
    return v.seat_count == 0 || (v.owner != 0 && v.owner != side);
  });
}

void roster_on_foot(std::span<const Mate> mates, const std::map<uint64_t, uint64_t>& kits, Vec3 point,
                    std::vector<Candidate>& out) {
  out.clear();
  // The distance is horizontal, so a mate high above the point counts as near.
  for (const Mate& mate : mates)
    if (mate.in_vehicle != 1 && kits.contains(mate.player))
      out.push_back({.distance = split::ground_distance(mate.position, point), .player = mate.player});
}

// Looks at no time: a call past its `until` still binds its responders until one of the drop
// functions removes it, so expired calls have to go first if their players are to count as free.
bool responding(std::span<const Call> calls, uint64_t player) {
  return std::any_of(calls.begin(), calls.end(), [&](const Call& call) {
    return std::any_of(call.responders.begin(), call.responders.end(),
                       [&](const auto& pair) { return pair.first == player; });
  });
}

void wing_members(std::span<const Mate> mates, std::pair<uint64_t, Vec3> self,
                  const std::map<uint64_t, uint64_t>& kits, const std::map<uint64_t, uint8_t>& kit_roles,
                  uint8_t mark, std::optional<std::pair<uint64_t, Vec3>> extra,
                  std::vector<std::pair<uint64_t, Vec3>>& out) {
  out.clear();
  out.push_back(self);
  for (const Mate& mate : mates) {
    // The bot is already at the front, so its own mate entry is skipped to keep it from being
    // listed twice.
    if (mate.player == self.first || mate.in_vehicle == 1) continue;
    // An unknown role is an empty optional and equals no mark, not even 0.
    if (kit_role_of(mate.player, kits, kit_roles) == mark) out.emplace_back(mate.player, mate.position);
  }
  if (extra) out.push_back(*extra);
}

void drop_expired_groups(std::vector<Call>& calls, double now) {
  // Written as a negated comparison so that a call ending exactly now goes, and one with a NaN end
  // too.
  std::erase_if(calls, [&](const Call& call) { return !(call.until > now); });
}

void drop_spent_groups(std::vector<Call>& calls, double now) {
  std::erase_if(calls, [&](const Call& call) { return !(call.until > now) || call.responders.empty(); });
}

void pair_free(std::span<const uint64_t> players, std::span<const uint64_t> values, std::span<const Call> calls,
               std::vector<std::pair<uint64_t, uint64_t>>& out) {
  out.clear();
  size_t v = 0;
  // A value is used up only by a player who gets it. Players 5, 6, 7 with 6 already responding and
  // values 0, 2, 3 give (5, 2) and (7, 3).
  for (uint64_t player : players) {
    if (responding(calls, player)) continue;
    while (v < values.size() && values[v] == 0) ++v;
    if (v == values.size()) return;
    out.emplace_back(player, values[v++]);
  }
}

void entries_for_key(std::span<const std::pair<uint64_t, uint64_t>> head, std::span<const Call> calls,
                     uint64_t vehicle, std::span<const std::pair<uint64_t, uint64_t>> tail,
                     std::vector<std::pair<uint64_t, uint64_t>>& out) {
  // `out` is overwritten first, so neither `head` nor `tail` may view it. Repeated players are
  // kept.
  out.assign(head.begin(), head.end());
  for (const Call& call : calls)
    if (call.vehicle == vehicle) out.insert(out.end(), call.responders.begin(), call.responders.end());
  out.insert(out.end(), tail.begin(), tail.end());
}

void roster_marks_of(std::span<const uint64_t> players, const std::map<uint64_t, uint64_t>& kits,
                     const std::map<uint64_t, uint8_t>& kit_roles, std::vector<uint8_t>& out) {
  out.clear();
  // Players without a known role are skipped, so the marks do not line up with `players` by index.
  for (uint64_t player : players)
    if (const auto role = kit_role_of(player, kits, kit_roles)) out.push_back(*role);
}

void held_points(const std::map<uint64_t, std::vector<uint64_t>>& lists, std::span<const PlayerPoint> records,
                 std::vector<Vec3>& out) {
  out.clear();
  // A player named in two lists adds his point twice.
  for (const auto& [key, players] : lists)
    for (uint64_t player : players) {
      const auto record = std::find_if(records.begin(), records.end(),
                                       [&](const PlayerPoint& r) { return r.player == player; });
      if (record != records.end()) out.push_back(record->point);
    }
}

void points_not_listed(std::span<const PlayerPoint> records, std::span<const std::pair<uint64_t, uint64_t>> listed,
                       std::vector<Vec3>& out) {
  out.clear();
  for (const PlayerPoint& r : records)
    if (std::none_of(listed.begin(), listed.end(), [&](const auto& pair) { return pair.first == r.player; }))
      out.push_back(r.point);
}

// The results point into the storage behind `records` and are valid only while it stays unchanged.
// The limit is strict and ignores height.
void within_10m(std::span<const PlayerPoint> records, Vec3 reference, std::vector<const PlayerPoint*>& out) {
  out.clear();
  for (const PlayerPoint& r : records)
    if (split::ground_distance(r.point, reference) < 10.0f) out.push_back(&r);
}

void recent_20s(std::span<const std::pair<double, Vec3>> records, double now,
                std::vector<const std::pair<double, Vec3>*>& out) {
  out.clear();
  // A record stamped later than `now` has a negative age and passes. As above, the pointers live
  // only as long as the records' storage.
  for (const auto& r : records)
    if (now - r.first < 20.0) out.push_back(&r);
}

void present_others(std::optional<uint64_t> first, std::span<const uint64_t> ids, std::span<const Mate> mates,
                    uint64_t self, std::vector<uint64_t>& out) {
  out.clear();
  // Mates are checked by id only, seated or not. An id given as `first` and listed again is added
  // twice.
  const auto keep = [&](uint64_t id) {
    if (id != self && std::any_of(mates.begin(), mates.end(), [&](const Mate& m) { return m.player == id; }))
      out.push_back(id);
  };
  if (first) keep(*first);
  for (uint64_t id : ids) keep(id);
}

void fresh_contacts(std::span<const PilotContact> contacts, double now, std::vector<std::pair<uint64_t, Vec3>>& out) {
  out.clear();
  // Strict: at time 10.0 a contact last seen at 9.5 is out, one seen at 9.75 is in.
  for (const PilotContact& c : contacts)
    if (c.marked == 1 && now - c.last_seen < FRESH_CONTACT_S) out.emplace_back(c.id, c.position);
}

}  // namespace bots

// The member tick's, radio's and spawn kit's short selections over the side's per-tick lists: which vehicle a
// riding mate sits in, the vehicles the side may use, the on-foot members counted by kit, the free ones to answer
// a crew call and how they pair with seats, the air wing, the upkeep of the crew calls, the claims' and deaths'
// points and the mates a spawning bot counts. Each keeps the order of its input and fills a caller-kept list
// (cleared first) or filters in place; none keeps state.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "bots/plans/records.h"

namespace bots {

inline constexpr float SAME_POSITION_M = 0.01f;   // a riding player matches the vehicle at his position
inline constexpr float FREE_CANDIDATE_M = 40.0f;  // a free member answers a crew call from nearer than this
inline constexpr uint64_t NO_ROLE_STATE = 4;       // the order state of a member without orders (Free)
inline constexpr double FRESH_CONTACT_S = 0.5;

// A member and its distance to a point.
struct Candidate {
  float distance = 0;
  uint64_t player = 0;

  bool operator==(const Candidate&) const = default;
};

// The first vehicle whose position equals the point within 0.01 m on every axis; NO_VEHICLE without one.
uint64_t vehicle_at(std::span<const VehicleRecord> vehicles, Vec3 point);
// Gives every riding mate the vehicle at his position.
void mark_known(std::span<Mate> mates, std::span<const VehicleRecord> vehicles);
// In place: the objects with seats that the side or nobody holds, in object order.
void collect_views(std::vector<VehicleRecord>& objects, int32_t side);

// The role byte of the player's kit: `kits` player -> kit, `kit_roles` kit -> role; none when either is unknown.
std::optional<uint8_t> kit_role_of(uint64_t player, const std::map<uint64_t, uint64_t>& kits,
                                   const std::map<uint64_t, uint8_t>& kit_roles);

// Mates on foot with an entry in `kits`: their distance to the point.
void roster_on_foot(std::span<const Mate> mates, const std::map<uint64_t, uint64_t>& kits, Vec3 point,
                    std::vector<Candidate>& out);

// Whether the player is a responder of some call.
bool responding(std::span<const Call> calls, uint64_t player);

// In place: candidates nearer than 40 m, not retasked, whose order state (`state_of(player)`: the role tag of the
// player's orders, NO_ROLE_STATE without) is 0 or 1 (Leader or Follow), and who answer no call already.
template <class StateOf>
void keep_free_candidates(std::vector<Candidate>& candidates, const std::set<uint64_t>& retasked,
                          std::span<const Call> calls, StateOf state_of) {
  size_t kept = 0;
  for (const Candidate& c : candidates) {
    if (!(c.distance < FREE_CANDIDATE_M) || retasked.contains(c.player)) continue;
    if (state_of(c.player).value_or(NO_ROLE_STATE) > 1 || responding(calls, c.player)) continue;
    candidates[kept++] = c;
  }
  candidates.resize(kept);
}

// The air wing for a kit role mark: the bot itself first, then the mates on foot whose kit has that role, then the
// extra entry. `kits`: player -> kit; `kit_roles`: kit -> role byte.
void wing_members(std::span<const Mate> mates, std::pair<uint64_t, Vec3> self,
                  const std::map<uint64_t, uint64_t>& kits, const std::map<uint64_t, uint8_t>& kit_roles,
                  uint8_t mark, std::optional<std::pair<uint64_t, Vec3>> extra,
                  std::vector<std::pair<uint64_t, Vec3>>& out);

// In place: the calls whose `until` is after now.
void drop_expired_groups(std::vector<Call>& calls, double now);
// In place: the calls whose `until` is after now and that still have responders.
void drop_spent_groups(std::vector<Call>& calls, double now);
// Each player who answers no call, paired with the next value that is not 0 (seat 0 is the driver's), until
// either list runs out.
void pair_free(std::span<const uint64_t> players, std::span<const uint64_t> values, std::span<const Call> calls,
               std::vector<std::pair<uint64_t, uint64_t>>& out);
// The head, then the responders of every call for the vehicle, call by call, then the tail.
void entries_for_key(std::span<const std::pair<uint64_t, uint64_t>> head, std::span<const Call> calls,
                     uint64_t vehicle, std::span<const std::pair<uint64_t, uint64_t>> tail,
                     std::vector<std::pair<uint64_t, uint64_t>>& out);
// The role bytes of the players whose kit has a known role, in player order.
void roster_marks_of(std::span<const uint64_t> players, const std::map<uint64_t, uint64_t>& kits,
                     const std::map<uint64_t, uint8_t>& kit_roles, std::vector<uint8_t>& out);

// A player and a point, as the side's claims and death records keep them.
struct PlayerPoint {
  uint64_t player = 0;
  Vec3 point{};
};

// Every player of the lists (map order, then list order) that has a record: the point of his first record.
void held_points(const std::map<uint64_t, std::vector<uint64_t>>& lists, std::span<const PlayerPoint> records,
                 std::vector<Vec3>& out);
// The points of the records whose player is the first of no pair of `listed`.
void points_not_listed(std::span<const PlayerPoint> records, std::span<const std::pair<uint64_t, uint64_t>> listed,
                       std::vector<Vec3>& out);
// The records less than 10 m from the reference point.
void within_10m(std::span<const PlayerPoint> records, Vec3 reference, std::vector<const PlayerPoint*>& out);
// Of (time, point) records, those less than 20 s old.
void recent_20s(std::span<const std::pair<double, Vec3>> records, double now,
                std::vector<const std::pair<double, Vec3>*>& out);
// The first id, when given, then the listed ids, of those other than the bot's own that are among the mates.
void present_others(std::optional<uint64_t> first, std::span<const uint64_t> ids, std::span<const Mate> mates,
                    uint64_t self, std::vector<uint64_t>& out);

// A contact of a pilot's picture.
struct PilotContact {
  uint64_t id = 0;
  Vec3 position{};
  double last_seen = 0;  // [s]
  uint8_t marked = 0;
};
// The marked contacts seen less than 0.5 s before now: (id, position).
void fresh_contacts(std::span<const PilotContact> contacts, double now, std::vector<std::pair<uint64_t, Vec3>>& out);

}  // namespace bots

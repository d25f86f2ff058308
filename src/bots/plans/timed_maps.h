// The pruning of the side's timed maps: each walks its ordered map once in key order, keeps the surviving entries
// in place and erases the condemned ones, answering how many went. Times are seconds; an entry is kept while
// now - t is below its limit, so a difference that is not a number condemns it. Erasing frees and never allocates.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "bots/plans/records.h"

namespace think {

inline constexpr double TIME_LIST_S = 300.0;   // a presence time is kept this long
inline constexpr float CELL_GONE_WEIGHT = 0.001f;  // a presence cell whose weights sum to this or less goes

// A 32 m presence cell; its centre is (32 (cx + 0.5), 32 (cz + 0.5)).
struct Cell {
  int32_t cx = 0;
  int32_t cz = 0;

  auto operator<=>(const Cell&) const = default;
};

struct CellWeights {
  float w1 = 0;
  float w2 = 0;
};

using TimeLists = std::map<uint64_t, std::vector<double>>;
using Cells = std::map<Cell, CellWeights>;

// Keeps in every list the times less than 300 s old (order kept); an entry whose list is or becomes empty goes.
size_t prune_time_lists(TimeLists& lists, double now);
// Multiplies both weights of every cell by the factor; a cell whose new weights sum to 0.001 or less (or to NaN)
// goes.
size_t decay_cells(Cells& cells, float factor);

}  // namespace think

namespace team {

// An id with the time it was made or last confirmed, or its deadline, as the side's claim maps keep them.
struct Claim {
  uint64_t id = 0;
  double time = 0;  // [s]

  bool operator==(const Claim&) const = default;
};

using Claims = std::map<uint64_t, Claim>;  // member id (or vehicle id) -> claim

inline constexpr double BOMB_CLAIM_S = 5.0;  // another member's bomb target lapses after this unconfirmed
inline constexpr double SHORT_CLAIM_S = 2.0;

// The entries of other members than `asking` whose time is `limit_s` old or older go; the asking member's own
// entry stays, however old.
size_t prune_claims(Claims& claims, uint64_t asking, double now, double limit_s);

}  // namespace team

namespace think {

inline constexpr float CLAIM_HEALTH = 0.3f;  // a walking pilot keeps his aircraft only while it is healthier

// The air wing's pilot assignments (aircraft row -> (pilot, deadline)) that still hold: a seated pilot's while he
// sits in that aircraft; a walking pilot's while the aircraft is known, the deadline is after now, its seat 0 is
// free and its health above 0.3; an absent pilot's while the deadline is after now and he has an entry in `kits`.
size_t prune_aircraft_claims(team::Claims& pilots, std::span<const bots::Mate> mates,
                             std::span<const bots::VehicleRecord> vehicles, double now,
                             const std::map<uint64_t, uint64_t>& kits);
// Whether one assignment holds by the rules above.
bool aircraft_claim_holds(uint64_t aircraft, const team::Claim& claim, std::span<const bots::Mate> mates,
                          std::span<const bots::VehicleRecord> vehicles, double now,
                          const std::map<uint64_t, uint64_t>& kits);

}  // namespace think

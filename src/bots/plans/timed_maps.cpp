// The pruning of the timed maps, one pass each over the ordered map; the two that also change the kept entries
// walk it by hand (std::erase_if hands its test a read-only entry).
#include "bots/plans/timed_maps.h"

#include "bots/plans/squad_plans.h"

namespace think {

// Drops stale or faded entries from ordered maps. Times and cell weights are edited during the
// walk, while the two claim prunes only judge each entry, the aircraft one through
// aircraft_claim_holds. The caller supplies the clock and the factor; since decay_cells multiplies
// on each call, how fast cells fade depends on how often it runs.
size_t prune_time_lists(TimeLists& lists, double now) {
  size_t gone = 0;
  for (auto entry = lists.begin(); entry != lists.end();) {
    std::erase_if(entry->second, [&](double t) { return !(now - t < TIME_LIST_S); });
    if (entry->second.empty()) {
      // The erased iterator is invalid, so the walk goes on from the one erase returns; the loop
      // header therefore has no increment.
      entry = lists.erase(entry);
      ++gone;
    } else {
      ++entry;
    }
  }
  return gone;
}

size_t decay_cells(Cells& cells, float factor) {
  size_t gone = 0;
  for (auto entry = cells.begin(); entry != cells.end();) {
    CellWeights& w = entry->second;
    w.w1 *= factor;
    w.w2 *= factor;
    // With factor 0.5, weights 0.001 and 0.0008 become 0.0005 and 0.0004; their sum 0.0009 is
    // under the limit and the cell goes.
    if (!(w.w1 + w.w2 > CELL_GONE_WEIGHT)) {
      entry = cells.erase(entry);
      ++gone;
    } else {
      ++entry;
    }
  }
  return gone;
}

size_t prune_aircraft_claims(team::Claims& pilots, std::span<const bots::Mate> mates,
                             std::span<const bots::VehicleRecord> vehicles, double now,
                             const std::map<uint64_t, uint64_t>& kits) {
  return std::erase_if(pilots, [&](const auto& entry) {
    return !aircraft_claim_holds(entry.first, entry.second, mates, vehicles, now, kits);
  });
}

bool aircraft_claim_holds(uint64_t aircraft, const team::Claim& claim, std::span<const bots::Mate> mates,
                          std::span<const bots::VehicleRecord> vehicles, double now,
                          const std::map<uint64_t, uint64_t>& kits) {
  const bots::Mate* pilot = squad::present(mates, claim.id);
  // For a seated pilot the deadline is not consulted, and sitting in another vehicle ends the
  // claim.
  if (pilot && squad::seated(*pilot)) return pilot->vehicle == aircraft;
  if (pilot) {
    const bots::VehicleRecord* v = squad::vehicle_of(vehicles, aircraft);
    return v && claim.time > now && bots::driver_seat_open(*v) && v->health > CLAIM_HEALTH;
  }
  return claim.time > now && kits.contains(claim.id);
}

}  // namespace think

namespace team {

size_t prune_claims(Claims& claims, uint64_t asking, double now, double limit_s) {
  return std::erase_if(claims, [&](const auto& entry) {
    // Here the time is a starting point and now - time is the age, whereas aircraft_claim_holds
    // reads the same field as a deadline.
    return entry.first != asking && !(now - entry.second.time < limit_s);
  });
}

}  // namespace team

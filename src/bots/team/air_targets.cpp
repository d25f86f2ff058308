// The air targets. Ground at a point is the higher of the terrain and the water; a point off the terrain is over
// water. Distances are horizontal; equal scores and distances go to the smaller contact id.
#include "bots/team/air_targets.h"

#include <algorithm>

#include "bots/team/match_helpers.h"
#include "world/terrain.h"

namespace team {
namespace {

struct Ground {
  float height = 0;     // the higher of terrain and water
  bool water = false;   // the water lies above the terrain, or the point is off the terrain
};

Ground ground_at(const world::World& world, bots::Vec3 at) {
  const float water = world.water_level_m();
  const auto terrain = terrain::height_at(world, at.x, at.z);
  if (!terrain) return Ground{.height = water, .water = true};
  const auto h = static_cast<float>(terrain->height_m);
  // Terrain at 12 m under water at 20 m gives height 20 and water true; at equal levels the point
  // counts as land.
  return Ground{.height = std::max(h, water), .water = water > h};
}

bool valid(const bots::Contact& c, double time, std::span<const bots::Vec3> flags, const world::World& world) {
  if (!(time - c.time < AIR_CONTACT_S)) return false;
  const Ground g = ground_at(world, c.position);
  // The surface picks the limit: a contact 20 m up passes over water (25 m) but not over land (8
  // m).
  if (!(c.position.y - g.height < (g.water ? LOW_OVER_WATER_M : LOW_OVER_LAND_M))) return false;
  if (c.in_vehicle == 1) return true;
  // Someone on foot counts only near a flag under capture, so with no such flags only vehicles are
  // valid.
  return std::any_of(flags.begin(), flags.end(),
                     [&](bots::Vec3 f) { return flat_distance(f, c.position) < INFANTRY_AT_FLAG_M; });
}

}  // namespace

// Lower is better, and a score may be negative: a vehicle at 300 m scores -200. A free vehicle at
// 1000 m scores 500, a taken one on land 2000, so infantry at 1200 m would then go first.
float target_score(const bots::Team& team, const bots::Contact& c, bots::Vec3 aircraft, const world::World& world) {
  float score = flat_distance(aircraft, c.position);
  if (c.in_vehicle == 1) score -= VEHICLE_BONUS_M;
  // The scan does not know who asks, so the asker's own claim would count as taken; bomb_target
  // scores only once the asker has no claim.
  const bool taken = std::any_of(team.bomb_targets.begin(), team.bomb_targets.end(),
                                 [&](const auto& entry) { return entry.second.id == c.id; });
  if (taken) {
    const Ground g = ground_at(world, c.position);
    // Over water this is the same height test as in valid, so among the contacts bomb_target
    // scores, the penalty falls only on those over land.
    const bool low_on_water = g.water && c.position.y - world.water_level_m() < LOW_OVER_WATER_M;
    if (!low_on_water) score += TAKEN_PENALTY_M;
  }
  return score;
}

std::optional<BombTarget> bomb_target(bots::Team& team, double time, uint64_t player, bots::Vec3 aircraft,
                                      std::span<const bots::Vec3> capture_flags, const world::World& world) {
  prune_claims(team.bomb_targets, player, time, BOMB_CLAIM_S);
  if (const auto own = team.bomb_targets.find(player); own != team.bomb_targets.end()) {
    for (const bots::Contact& c : team.contacts) {
      // A kept target is not tested against BOMB_REACH_M, so a pilot who flies beyond 2500 m keeps
      // it while it stays valid. Renewing the time keeps the claim fresh, and the position
      // returned is the contact's latest.
      if (c.id != own->second.id || !valid(c, time, capture_flags, world)) continue;
      own->second.time = time;
      return BombTarget{.id = c.id, .position = c.position};
    }
    // Without this, a pilot who finds no new target would leave his old claim standing, and it
    // would go on counting against that contact for the others.
    team.bomb_targets.erase(own);
  }
  const bots::Contact* best = nullptr;
  float best_score = 0;
  for (const bots::Contact& c : team.contacts) {
    if (!valid(c, time, capture_flags, world) || !(flat_distance(aircraft, c.position) < BOMB_REACH_M)) continue;
    const float score = target_score(team, c, aircraft, world);
    // The null test must come first, as the initial best_score of 0 is no real score. When neither
    // score is less they are equal, and the smaller id wins, so the choice does not depend on the
    // contacts' order.
    if (!best || total_less(score, best_score) || (!total_less(best_score, score) && c.id < best->id)) {
      best = &c;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  team.bomb_targets[player] = Claim{.id = best->id, .time = time};
  return BombTarget{.id = best->id, .position = best->position};
}

// No claims are read or made here, so several pilots may be given the same vehicle.
std::optional<bots::Vec3> ground_target(const bots::Team& team, double time, bots::Vec3 aircraft,
                                        const world::World& world) {
  const bots::Contact* best = nullptr;
  float best_d = 0;
  for (const bots::Contact& c : team.contacts) {
    if (c.in_vehicle != 1 || !(time - c.time < AIR_CONTACT_S)) continue;
    const float d = flat_distance(aircraft, c.position);
    if (!(d < GROUND_REACH_M)) continue;
    const auto terrain = terrain::height_at(world, c.position.x, c.position.z);
    if (!terrain) continue;
    const auto h = static_cast<float>(terrain->height_m);
    // The terrain must lie strictly above the water, so a vehicle over a flooded spot or one level
    // with the water is passed over, however near.
    if (!(h > world.water_level_m()) || !(c.position.y - h < LOW_OVER_LAND_M)) continue;
    if (!best || total_less(d, best_d) || (!total_less(best_d, d) && c.id < best->id)) {
      best = &c;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  return best->position;
}

}  // namespace team

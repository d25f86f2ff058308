// Making the Sim, its random draws and the trimming of its history logs.
// The logs are trimmed in one fixed order; a trim never reorders the entries it keeps.
#include "sim/sim.h"


#include <iterator>
#include <limits>
#include <utility>

namespace sim {

namespace {

// Drops the oldest entries of a log longer than 2 x keep so that the newest keep remain; returns the number
// dropped. A keep so large that 2 x keep does not fit leaves the log alone: no log can be that long.
template <class Entry>
uint64_t trim_log(std::vector<Entry>& log, uint64_t keep) {
  if (keep > std::numeric_limits<uint64_t>::max() / 2) return 0;
  const uint64_t limit = 2 * keep;
  if (log.size() <= limit) return 0;
  const uint64_t dropped = log.size() - keep;
  std::vector<Entry> kept;
  kept.reserve(limit);
  kept.insert(kept.end(), std::make_move_iterator(log.begin() + static_cast<std::ptrdiff_t>(dropped)),
              std::make_move_iterator(log.end()));
  log = std::move(kept);
  return dropped;
}

template <class Entry>
void trim_log(BasedLog<Entry>& log, uint64_t keep) {
  log.base += trim_log(log.entries, keep);
}

}  // namespace

Sim::Sim(const Level& level, double dt) : level(level), dt(dt) {}

Sim Sim::create(const Level& level, double dt) {
  Sim sim(level, dt);
  sim.projectiles.reserve(PROJECTILE_ROOM);
  sim.spare_hit_lists.resize(PROJECTILE_ROOM);
  for (std::vector<ProjectileHit>& hits : sim.spare_hit_lists) hits.reserve(PROJECTILE_HIT_ROOM);
  return sim;
}

uint32_t random(Sim& sim) {
  uint64_t x = sim.rng;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  sim.rng = x;
  return static_cast<uint32_t>((x * 0x2545F4914F6CDD1DULL) >> 33);
}

void trim_history(Sim& sim, uint64_t keep) {
  trim_log(sim.damage_log, keep);
  trim_log(sim.blast_log, keep);
  trim_log(sim.hit_log, keep);
  trim_log(sim.hit_log2, keep);
  trim_log(sim.blast_effect_log, keep);
  trim_log(sim.respawn_log, keep);
  trim_log(sim.kit_pickups, keep);
  trim_log(sim.spawn_log, keep);
  trim_log(sim.player_events, keep);
  trim_log(sim.radio_log, keep);
  trim_log(sim.supply_log, keep);
}

}  // namespace sim

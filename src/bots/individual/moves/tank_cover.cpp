// Cover from an enemy tank for a soldier on foot: a hidden spot searched against the tank at most once a second,
// held while the tank is seen (its last position standing in for 3 s), given up after 20 s with a 10 s pause.
#include "bots/individual/moves/ride.h"

#include <fmt/format.h>

#include "bots/individual/fire_trace.h"
#include "sim/env_switches.h"

namespace moves {

namespace {

// Least time between two searches, even when the tank keeps moving or another one appears.
constexpr double SEARCH_PERIOD_S = 1.0;

// A held tank whose search found nothing is written as "None".
void trace(const sim::BotView& view, const TankCover& held, float distance) {
  if (!sim::env_switches().bots_actions) return;
  const std::string point = held.cover ? fmt::format("({:.0f}, {:.0f}, {:.0f})", held.cover->x, held.cover->y,
                                                     held.cover->z)
                                       : std::string("None");
  fire_trace::write_line(fmt::format("tank_cover t={:.1f} p={} tank {} at {:.0f} m: {}\n", view.time,
                                     view.player.value, held.tank.value, distance, point));
}

}  // namespace

// Returns the hiding place to move to, or nothing when the soldier should go on with other moves.
// The early exits leave the held tank in place, so its times go on running meanwhile.
std::optional<life::MoveTarget> tank_cover(TankCoverState& state, life::Life& life, const sim::BotView& view,
                                           bool may_cover) {
  const double now = view.time;
  if (view.seat || !may_cover || !life.marks.tank_cover || life.combat.has_target) return std::nullopt;
  if (now < state.tank_cover_pause_until) return std::nullopt;
  const std::optional<life::ArmourThreat>& seen = life.combat.armour_threat;
  // Only the held tank refreshes its own time; sight of another one does not keep it alive.
  if (state.held && seen && seen->row == state.held->tank) state.held->seen = now;
  if (!state.held && !seen) return std::nullopt;
  if (state.held) {
    if (now - state.held->seen > TANK_COVER_LOST_S) {
      state.held.reset();
      return std::nullopt;
    }
    // Measured from first, not from the last search, so a tank in plain view still reaches the
    // limit and starts the pause.
    if (now - state.held->first > TANK_COVER_MAX_S) {
      state.held.reset();
      state.tank_cover_pause_until = now + TANK_COVER_PAUSE_S;
      return std::nullopt;
    }
  }
  if (seen && now >= state.next_tank_cover_search_at) {
    // A search that found no cover also counts as the same, so it is not repeated until the tank
    // has moved far enough or changed.
    const bool same = state.held && state.held->tank == seen->row &&
                      ground_distance(state.held->tank_point, seen->position) < TANK_COVER_MOVED_M;
    if (!same) {
      state.next_tank_cover_search_at = now + SEARCH_PERIOD_S;
      // A new search against the same tank keeps the old start, or a moving tank would restart the
      // time limit each time.
      const double first = state.held && state.held->tank == seen->row ? state.held->first : now;
      state.held = TankCover{.tank = seen->row,
                             .seen = now,
                             .first = first,
                             .cover = hide_spot(view, seen->position),
                             .tank_point = seen->position};
      trace(view, *state.held, ground_distance(view.position, seen->position));
    }
  }
  if (!state.held || !state.held->cover) return std::nullopt;
  // Set only when a hiding place is really returned.
  life.break_contact = true;
  return life::MoveTarget{.point = *state.held->cover, .radius = TANK_COVER_RADIUS_M};
}

}  // namespace moves

// The side's picture. Presence values are added per flag within 150 m, falling linearly to nothing at 150 m.
// Deaths are pruned only when one is added; the spots ignore stale entries themselves.
#include "bots/team/picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/list_room.h"
#include "bots/api/views.h"
#include "bots/team/match_helpers.h"
#include "sim/sim.h"

namespace picture {
namespace {

using bots::ThreatKind;

// Foot and plain vehicles weigh one, armour three and aircraft nothing, so an armour event at the
// flag itself adds 3 * 0.03406 = 0.10218. The return after the switch covers a value outside the
// enum.
float weight(ThreatKind kind) {
  switch (kind) {
    case ThreatKind::Foot: return 1.0f;
    case ThreatKind::Armour: return 3.0f;
    case ThreatKind::Vehicle: return 1.0f;
    case ThreatKind::Air: return 0.0f;
  }
  return 0.0f;
}

// Casting a NaN or an out-of-range double to int64_t is undefined, so NaN becomes 0 and the limits
// are clamped before the cast. Floor puts -0.5 in second -1, where a plain cast would give 0.
int64_t whole_second(double time) {
  if (std::isnan(time)) return 0;
  const double s = std::floor(time);
  if (s >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (s <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(s);
}

void add_presence(bots::Picture& picture, bots::Vec3 at, float amount) {
  const size_t n = std::min(picture.flags.size(), picture.presence.size());
  for (size_t i = 0; i < n; ++i) {
    // An event 75 m from a flag adds half its amount. From 150 m on, v is zero or negative and
    // must be skipped, or far events would lower the presence.
    const float v = 1.0f - team::flat_distance(picture.flags[i], at) / THREAT_REACH_M;
    if (v > 0) picture.presence[i] += amount * v;
  }
}

bool listed(uint64_t player, const sim::BotView& view) {
  if (player == view.player.value) return true;
  for (const sim::PlayerView& v : bot_api::player_views(view)) {
    if (v.friendly && v.player.value == player) return true;
  }
  return false;
}

}  // namespace

void note_event(bots::Picture& picture, double time, uint64_t id, bots::Vec3 position, ThreatKind kind) {
  // The stamp is taken before the kind is looked at, so an air event adds no presence but still
  // uses up its id for that second.
  if (!picture.stamps.emplace(id, whole_second(time)).second) return;
  if (kind == ThreatKind::Air) return;
  add_presence(picture, position, EVENT_PRESENCE * weight(kind));
}

void note_deaths(bots::Team& team, const sim::BotView& view) {
  const double time = view.time;
  if (team.positions_time == time) return;
  // Passes at 10.00 and 10.05 s are close enough to count a missing mate as dead; from 10.00 to
  // 10.20 s the positions are only refreshed.
  if (time - team.positions_time < DEATH_PASS_S) {
    // Room for two deaths of every player within the memory, so that a bloody stretch late in the round, more
    // deaths at once than any before, takes no allocation.
    if (view.sim) base::ensure_room(team.recent_deaths, 2 * view.sim->players.size());
    for (const bots::PlayerPoint& last : team.last_positions) {
      if (listed(last.player, view)) continue;
      add_presence(team.picture, last.point, DEATH_PRESENCE);
      team.recent_deaths.emplace_back(time, last.point);
      std::erase_if(team.recent_deaths, [&](const auto& d) { return time - d.first >= DEATH_MEMORY_S; });
    }
  }
  team.last_positions.clear();
  for (const sim::PlayerView& v : bot_api::player_views(view)) {
    if (v.friendly) team.last_positions.push_back(bots::PlayerPoint{.player = v.player.value, .point = v.position});
  }
  // The viewer is stored as well, so that a later pass run from a mate's view can find him
  // missing.
  team.last_positions.push_back(bots::PlayerPoint{.player = view.player.value, .point = view.position});
  team.positions_time = time;
}

std::array<DeathSpot, DEATH_SPOTS> death_spots(const bots::Team& team, double time) {
  std::array<DeathSpot, DEATH_SPOTS> spots{};
  size_t found = 0;
  const auto& deaths = team.recent_deaths;
  auto recent = [&](size_t i) { return time - deaths[i].first < DEATH_MEMORY_S; };
  for (size_t d = 0; d < deaths.size() && found < DEATH_SPOTS; ++d) {
    if (!recent(d)) continue;
    const bots::Vec3 at = deaths[d].second;
    bool earlier = false;
    // A death near an earlier recent one starts no spot of its own. With deaths at x = 0, 6 and 12
    // in that order, the first gathers 0 and 6 into a spot at x = 3, and 12 is passed over because
    // 6 came before it.
    for (size_t e = 0; e < d && !earlier; ++e) {
      earlier = recent(e) && team::flat_distance(deaths[e].second, at) < DEATH_SPOT_M;
    }
    if (earlier) continue;
    uint64_t near = 0;
    double sx = 0;
    double sz = 0;
    for (size_t e = 0; e < deaths.size(); ++e) {
      if (!recent(e) || !(team::flat_distance(deaths[e].second, at) < DEATH_SPOT_M)) continue;
      near += 1;
      sx += deaths[e].second.x;
      sz += deaths[e].second.z;
    }
    // The count includes the death itself, so a lone death makes no spot.
    if (near < 2) continue;
    const auto x = static_cast<float>(sx / static_cast<double>(near));
    const auto z = static_cast<float>(sz / static_cast<double>(near));
    bool close = false;
    for (size_t s = 0; s < found; ++s) {
      close = close || team::flat_distance((*spots[s])[0], (*spots[s])[1], x, z) < DEATH_SPOT_M;
    }
    if (!close) spots[found++] = body::GroundPoint{x, z};
  }
  return spots;
}

}  // namespace picture
